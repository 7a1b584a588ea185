// Process-wide state that one scene leaves for the next. Nothing here is saved.
#pragma once
#include <cstdint>

enum EnterType : int32_t { ENTER_NEW = 0, ENTER_RETURN = 1 };
enum AudioType : int32_t { AUDIO_CHINESE = 0, AUDIO_ENGLISH = 1 };
enum SCENE_VALUE : int32_t { SCENE_MAP1 = 0, SCENE_MAP2 = 1, SCENE_MAP3 = 2 };

class Global {
  public:
    // The one instance, made with its defaults on first request.
    static Global* getInstance();
    // Puts every member back to its default (a fresh process, for tests and a re-launch).
    static void resetForNewProcess();

    void setMapEnterType(EnterType t) { mapEnterType = t; }
    EnterType getMapEnterType() const { return mapEnterType; }
    void setChooseEnterType(EnterType t) { chooseEnterType = t; }
    EnterType getChooseEnterType() const { return chooseEnterType; }
    void setLangueType(AudioType t) { langueType = t; }
    AudioType getLangueType() const { return langueType; }
    void setMiddleIconTag(int t) { middleIconTag = t; }
    int getMiddleIconTag() const { return middleIconTag; }
    void setCardNumId(int n) { cardNumId = n; }
    int getCardNumId() const { return cardNumId; }
    void setIsHiden(bool v) { isHiden = v; }
    bool getIsHiden() const { return isHiden; }
    void setVideoIsShow(bool v) { videoIsShow = v; }
    bool getVideoIsShow() const { return videoIsShow; }

  private:
    Global() = default;
    EnterType mapEnterType = ENTER_NEW;
    EnterType chooseEnterType = ENTER_NEW;
    AudioType langueType = AUDIO_ENGLISH;
    int32_t middleIconTag = 2;
    int32_t cardNumId = 0;
    bool isHiden = false;
    bool videoIsShow = false;
};
