// A component class's static `instance`: the one a scene registers itself as. The latest claim
// wins, and the object clears the field when it is destroyed if it still holds it, so callers
// see an empty instance instead of a dangling one.
#pragma once

namespace salvo {

template <class T>
class LatestInstance {
  public:
    static inline T* instance = nullptr;

  protected:
    LatestInstance() = default;
    ~LatestInstance() {
        if (_claimed && instance == _claimed) instance = nullptr;
    }
    LatestInstance(const LatestInstance&) = delete;
    LatestInstance& operator=(const LatestInstance&) = delete;

    // Makes this object the instance.
    void ClaimInstance(T* self) {
        _claimed = self;
        instance = self;
    }

  private:
    T* _claimed = nullptr;
};

}  // namespace salvo
