// The game's characters: Pipsy the mascot, people and the animal friends of town map 2.
// Every drawer places the character by the centre of its feet and a height in pixels.
#pragma once

#include "tools/assets/draw.h"

namespace assets::art {

enum class Eyes { Open, Happy, Blink, Wide, Side };
enum class Mouth { Smile, Open, O, Grin, Flat, Wavy, Small };

// Pipsy: a round orange fox-like kid with a cream belly, a teal scarf and a big fluffy tail.
struct PipsyPose {
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    double armL = 25;  // degrees away from hanging down (0 down, 90 sideways, 170 up)
    double armR = 25;
    double tilt = 0;     // whole body, degrees clockwise
    double bounce = 0;   // lift above the feet line, in character units (height 300)
    double blush = 0.5;  // 0..1
    double tailWag = 0;  // degrees
    double earTwitch = 0;
    bool handsOnFace = false;  // shy
    bool handOnChin = false;   // thinking
    bool tail = true;
    bool hideArmR = false;  // for armatures that animate the arm as its own bone
};
void drawPipsy(Pen& p, double cx, double footY, double height, const PipsyPose& pose);
// Parts for the parents' centre: the head (ears included) and one raised hand.
void drawPipsyHead(Pen& p, double cx, double cy, double height, Eyes eyes, Mouth mouth);
void drawPipsyHand(Pen& p, double cx, double cy, double size);

enum class Hair { Short, Long, Bun, Curly, Cap, Pigtails, Bald, Beret };

struct PersonLook {
    Color skin = pal::skin;
    Color hair = pal::darkBrown;
    Color shirt = pal::blue;
    Color pants = pal::navy;
    Hair hairStyle = Hair::Short;
    bool dress = false;
    bool glasses = false;
    bool child = false;  // bigger head, shorter body
};

struct PersonPose {
    double armL = 15, armR = 15;  // degrees away from hanging down
    double legSwing = 0;          // degrees, walking
    double tilt = 0;
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    bool sitting = false;
};

// Where the hands ended up, for props.
struct Hands {
    Pt left, right;
};

Hands drawPerson(Pen& p, double cx, double footY, double height, const PersonLook& look,
                 const PersonPose& pose);

enum class Critter { Dog, Cat, Mouse, Rabbit, Alpaca, Elephant, Bear };

struct CritterLook {
    Color fur;
    Color inner = pal::cream;  // belly, ear insides, snout
    double alpha = 1;          // the jelly elephant is see-through
};

Hands drawCritter(Pen& p, Critter kind, double cx, double footY, double height,
                  const CritterLook& look, const PersonPose& pose);

// The breadstick friend: a baguette with a face, arms and legs.
Hands drawBreadstick(Pen& p, double cx, double footY, double height, const PersonPose& pose);

}  // namespace assets::art
