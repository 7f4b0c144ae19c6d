#include "platform/behaviour.h"

#include "platform/engine.h"

namespace trap {

bool Behaviour::receivesHooks() const { return created_ && enabled() && object().activeInHierarchy(); }

void Behaviour::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }

void Behaviour::stopRoutines() { engine().stopRoutines(*this); }

}  // namespace trap
