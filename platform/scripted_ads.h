// The ad service of headless runs and tests: it answers every rewarded video, paid out (Reward) or
// closed early (Close). A full-screen ad it shows stays open `adSeconds` of the service's own time
// (0: it closes at once); a rewarded video pays out when it closes. The treasure-box offer has
// nothing on screen to tap.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace salvo {

class ScriptedAdService : public AdService {
  public:
    enum class Answer { Reward, Close };
    explicit ScriptedAdService(Answer answer = Answer::Close) : _answer(answer) {}
    void SetAnswer(Answer answer) { _answer = answer; }
    double adSeconds = 0.0;
    bool CoversScreen() const override { return _closesAt.has_value(); }

  protected:
    void Show(AdKind kind, const std::vector<std::string>& args) override;
    void Update(int64_t clock) override;

  private:
    void Closed();
    Answer _answer;
    std::optional<int64_t> _closesAt;  // the service's tick
    std::string _payKey;               // the key a rewarded video being shown pays when it closes
    bool _pays = false;
};

}  // namespace salvo
