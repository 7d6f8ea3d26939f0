#pragma once
// What the chat asks of the computer pilot's banter, which lives in the audio layer beside it:
// whether banter is switched on (and the pause card's switch for it), a canned reply to a line the player typed, the pilot's name in
// the log, and the lines it says during a duel. The audio layer provides it and registers at
// start-up; with none registered there is no banter and the chat reads it as switched off.
#include <string>

#include "Engine/Core/Event.h"
#include "Engine/Core/Service.h"

namespace Tessaron::Core {

class BanterLink {
public:
    virtual ~BanterLink() = default;

    virtual bool Enabled() const = 0;
    // The pause card's switch: its label ("AI BANTER: ON" or "... OFF"), its hint and the flip.
    virtual std::string Label() const = 0;
    virtual std::string Hint() const = 0;
    virtual void Toggle() = 0;
    virtual std::string Reply() = 0;
    virtual std::string Speaker(int seat) const = 0;
    // Raised with the computer pilot's seat and the line, for every line it says.
    virtual Engine::Event<int, const std::string&>& Spoke() = 0;

    static BanterLink* Current() { return Engine::Service<BanterLink>::Get(); }
};

}  // namespace Tessaron::Core
