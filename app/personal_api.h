// Flip-book animations from numbered pictures ("%s%04d.png", numbered from 1).
#pragma once
#include <string>

namespace px {
class Node;
}

class PersonalApi {
  public:
    // Frame i of base name B: B followed by i in at least four digits and ".png".
    static std::string frameName(const char* name, int i);
    // Picture files; a finite animation leaves its last frame on the node.
    // repeat 0 plays for ever, otherwise `repeat` times; reverse non-zero counts down.
    static void init_Action(const char* name, int count, px::Node* node, int repeat, int reverse,
                            float duration);
    // Frames of the sprite-frame cache; a finite animation gives back the node's picture.
    static void init_FramesAction(const char* name, int count, px::Node* node, int repeat,
                                  int reverse, float duration);
};
