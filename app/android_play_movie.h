// Holds the title scene while the host plays the intro movie, and starts it when the host
// reports the movie's end.
#pragma once

namespace px {
class Scene;
}

class ANDROIDPlayMovie {
  public:
    // A new controller holding `scene` (which carries one extra reference that the controller
    // now answers for); it becomes the shared player. An earlier controller is destroyed first.
    static ANDROIDPlayMovie* create(px::Scene* scene);
    // The controller made last, or nullptr before launch and after the movie has ended.
    static ANDROIDPlayMovie* sharePlayer();
    // Destroys the shared player, if any, without starting its scene (the application going
    // away before the movie ended).
    static void dropSharePlayer();

    // Asks the host to play the intro movie ("sendMSG_PlayVedio").
    void PlayVideo();
    // Runs the held scene as the first scene, drops the extra reference, destroys this
    // controller and empties the shared player. `this` is gone when it returns.
    void moviePlayEnd();

    px::Scene* getScene() const { return scene; }

  private:
    explicit ANDROIDPlayMovie(px::Scene* s) : scene(s) {}
    ~ANDROIDPlayMovie();
    ANDROIDPlayMovie(const ANDROIDPlayMovie&) = delete;
    ANDROIDPlayMovie& operator=(const ANDROIDPlayMovie&) = delete;

    px::Scene* scene;  // not owned through this pointer alone: the extra reference is ours
};
