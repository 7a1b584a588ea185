/*
 * Checks that Trace turns what happens in the game into JSON lines stamped by a clock the caller
 * supplies, and that TracingAudio passes calls on while reporting them to a callback. The clocks
 * that matter read a local variable, so a test moves time by assigning to it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "hosts/runner/trace.h"

using namespace pebblox;
using nlohmann::json;

TEST(Trace, EachKindIsOneJsonLineWithTheGameTime) {
    double now = 1.25;
    Trace t("", [&] { return now; });
    t.scene("SecondScene");
    t.audio({"playEffect", "res/a.mp3", {0, 1, 0, 1}});
    t.host({"com/vellomir/pebblox/AppActivity",
            "umCountEventAndLabel",
            "(..)V",
            {"friend_click", "皮帕家"},
            true});
    t.log("jni:此方法不存在");
    t.store("card_5", "true");
    std::vector<std::string> lines;
    for (auto& e : t.events()) lines.push_back(e.line);
    ASSERT_EQ(lines.size(), 5u);
    json scene = json::parse(lines[0]);
    // Compares parsed values, so the order of the keys in the line is free.
    EXPECT_EQ(scene, json::parse(R"({"t":1.25,"kind":"scene","name":"SecondScene"})"));
    json audio = json::parse(lines[1]);
    EXPECT_EQ(audio["op"], "playEffect");
    EXPECT_EQ(audio["path"], "res/a.mp3");
    EXPECT_EQ(audio["args"].size(), 4u);
    json host = json::parse(lines[2]);
    EXPECT_EQ(host["method"], "umCountEventAndLabel");
    EXPECT_EQ(host["args"][1], "皮帕家");
    EXPECT_EQ(host["present"], true);
    EXPECT_EQ(json::parse(lines[3])["text"], "jni:此方法不存在");
    json store = json::parse(lines[4]);
    EXPECT_EQ(store["key"], "card_5");
    // store was given the string "true", yet the line holds a JSON boolean, not a quoted string.
    EXPECT_EQ(store["value"], true);
}

TEST(Trace, TracingAudioForwardsAndReports) {
    px::RecordingAudio real;
    std::vector<std::string> seen;
    TracingAudio audio(real, real,
                       [&](const px::AudioCall& c) { seen.push_back(c.op + ":" + c.path); });
    audio.playBackgroundMusic("m.mp3", true);
    unsigned id = audio.playEffect("e.mp3", false, 1, 0, 1);
    audio.play2d("g.mp3", false, 1);
    // The effect id must reach the caller through the wrapper, and the music started before it
    // uses up no id.
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(real.calls().size(), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>{"playBackgroundMusic:m.mp3", "playEffect:e.mp3",
                                              "play2d:g.mp3"}));
}

TEST(Trace, UnwritableFileIsAnErrorNotACrash) {
    // Construction must survive the failed open; the caller learns of it from ok() and error().
    Trace t("/nonexistent-dir/x/trace.jsonl", [] { return 0.0; });
    EXPECT_FALSE(t.ok());
    EXPECT_NE(t.error().find("/nonexistent-dir/x/trace.jsonl"), std::string::npos);
}

TEST(Trace, KeepsTheNewestLinesAndFindsThoseSinceATime) {
    double now = 0;
    Trace t("", [&] { return now; });
    size_t total = Trace::kKeptEvents + 5;
    for (size_t i = 0; i < total; ++i) {
        now = double(i) / 60.0;
        t.log("line " + std::to_string(i));
    }
    ASSERT_EQ(t.events().size(), Trace::kKeptEvents);
    EXPECT_EQ(json::parse(t.events().front().line)["text"], "line 5");
    struct Case {
        double since;
        size_t expected;
    };
    // Rounded like the times in the lines; the raw quotient could lie slightly above the written
    // time and miss its own line.
    double last = roundTime(double(total - 1) / 60.0);
    // The bound is inclusive: the time of event total - 3 finds that event and the two after it,
    // and a millisecond past the last finds none.
    for (Case c : {Case{0, Trace::kKeptEvents}, Case{last, 1}, Case{last + 1e-3, 0},
                   Case{roundTime(double(total - 3) / 60.0), 3}}) {
        auto lines = t.linesSince(c.since);
        ASSERT_EQ(lines.size(), c.expected) << c.since;
        if (!lines.empty()) {
            EXPECT_GE(json::parse(*lines.front())["t"].get<double>(), c.since);
        }
    }
}
