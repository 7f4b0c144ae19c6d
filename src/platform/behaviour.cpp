/*
 * Forwards routine calls to the engine with this behaviour as owner, which must already be
 * attached.
 */
#include "platform/behaviour.h"

#include "platform/engine.h"
#include "platform/engine_internal.h"

namespace trap {

void Behaviour::startRoutine(Routine routine) {
    EngineInternal::startRoutine(engine(), *this, std::move(routine));
}

void Behaviour::stopRoutines() { EngineInternal::stopRoutines(engine(), *this); }

}  // namespace trap
