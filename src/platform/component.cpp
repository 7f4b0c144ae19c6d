/*
 * Reaches the engine through the owning object and passes on changes of the enabled flag.
 */
#include "platform/component.h"

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"

namespace trap {

// Needs an attached component; object_ is null before that.
Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_ == nullptr) return;  // not attached yet: nothing to tell
    // Runs after the flag is stored, so listeners read the new value.
    onActivityChanged();
    if (auto* b = SceneObject::as<Behaviour>(*this)) EngineInternal::enabledChanged(engine(), *b);
}

}  // namespace trap
