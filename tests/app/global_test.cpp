/*
 * Checks the process-wide settings object: its defaults, the independence of its members and what
 * a new process forgets. The instance is shared by the tests in this program, so each one calls
 * resetForNewProcess() before it relies on a value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/global.h"

namespace {

TEST(Global, AFreshProcessHasTheDefaults) {
    Global::resetForNewProcess();
    Global* g = Global::getInstance();
    EXPECT_EQ(g, Global::getInstance()) << "one instance";
    EXPECT_EQ(g->getMapEnterType(), ENTER_NEW);
    EXPECT_EQ(g->getChooseEnterType(), ENTER_NEW);
    EXPECT_EQ(g->getLangueType(), AUDIO_ENGLISH);
    EXPECT_EQ(g->getMiddleIconTag(), 2);
    EXPECT_EQ(g->getCardNumId(), 0);
    EXPECT_FALSE(g->getIsHiden());
    EXPECT_FALSE(g->getVideoIsShow());
}

TEST(Global, EachSetterStoresWithoutTouchingTheOthers) {
    // Every member goes to a value other than its default, one at a time; the others stay.
    struct Case {
        const char* member;
        std::function<void(Global*)> set;
        std::function<bool(Global*)> holds;
    };
    // Each entry pairs a setter with a check that must be false for the default. A value equal to
    // the default, such as 2 for middleIconTag, would make the check hold before anything was set.
    const Case cases[] = {
        {"mapEnterType", [](Global* g) { g->setMapEnterType(ENTER_RETURN); },
         [](Global* g) { return g->getMapEnterType() == ENTER_RETURN; }},
        {"chooseEnterType", [](Global* g) { g->setChooseEnterType(ENTER_RETURN); },
         [](Global* g) { return g->getChooseEnterType() == ENTER_RETURN; }},
        {"langueType", [](Global* g) { g->setLangueType(AUDIO_CHINESE); },
         [](Global* g) { return g->getLangueType() == AUDIO_CHINESE; }},
        {"middleIconTag", [](Global* g) { g->setMiddleIconTag(-7); },
         [](Global* g) { return g->getMiddleIconTag() == -7; }},
        {"cardNumId", [](Global* g) { g->setCardNumId(20); },
         [](Global* g) { return g->getCardNumId() == 20; }},
        {"isHiden", [](Global* g) { g->setIsHiden(true); },
         [](Global* g) { return g->getIsHiden(); }},
        {"videoIsShow", [](Global* g) { g->setVideoIsShow(true); },
         [](Global* g) { return g->getVideoIsShow(); }},
    };
    for (const Case& c : cases) {
        // Back to the defaults for each case, or values set by earlier cases would still hold. The
        // instance is fetched again after the reset.
        Global::resetForNewProcess();
        Global* g = Global::getInstance();
        c.set(g);
        // Compare each member's check with whether it is the one just set: after cardNumId becomes
        // 20 its check must hold and the other six must not.
        for (const Case& other : cases)
            EXPECT_EQ(other.holds(g), &other == &c)
                << "after setting " << c.member << ", " << other.member;
    }
}

TEST(Global, LanguageToggledTwiceIsBackAndANewProcessForgetsIt) {
    Global::resetForNewProcess();
    Global* g = Global::getInstance();
    auto toggle = [g] {
        g->setLangueType(g->getLangueType() == AUDIO_CHINESE ? AUDIO_ENGLISH : AUDIO_CHINESE);
    };
    toggle();
    EXPECT_EQ(g->getLangueType(), AUDIO_CHINESE);
    toggle();
    EXPECT_EQ(g->getLangueType(), AUDIO_ENGLISH);
    // Leave the language at Chinese, so that English after the reset can only come from the reset.
    toggle();
    Global::resetForNewProcess();
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_ENGLISH);
}

}  // namespace
