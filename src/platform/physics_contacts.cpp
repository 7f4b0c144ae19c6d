// Contact bookkeeping and dispatch. Box2D reports fixture contacts beginning and ending during
// the step (contactChanged); they are counted per collider pair in `pairs`, and after the step
// resolvePairs turns the pairs whose count crossed zero into queued enter and exit events.
// dispatchContacts then delivers the queue in phases (events queued by code first, then trigger
// enters, trigger exits, collision enters, the stays of every touching trigger pair, and the exits
// those hooks caused), looking each collider up afresh by id, so hooks may end contacts,
// deactivate objects or change shapes while it runs.
#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"
#include "platform/physics_impl.h"

namespace trap {

void PhysicsWorld::Impl::contactChanged(b2Contact* contact, int delta) {
    const Collider* a = colliderOf(contact->GetFixtureA());
    const Collider* b = colliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b) return;
    const std::uint64_t key = pairKey(a->impl()->id, b->impl()->id);
    Pair& p = pairs[key];
    p.count = std::max(0, p.count + delta);
    markChanged(key, p);
}

void PhysicsWorld::Impl::markChanged(std::uint64_t key, Pair& p) {
    if (p.changed) return;
    p.changed = true;
    changedPairs.push_back(key);
}

// Turns what Box2D reported since the last step into enter and exit events. A pair whose
// fixtures were rebuilt (scale change, re-parent) ends and begins again within one step and so
// reports nothing.
void PhysicsWorld::Impl::resolvePairs() {
    for (const std::uint64_t key : changedPairs) {
        Pair* found = pairs.find(key);
        if (found == nullptr) continue;
        Pair& p = *found;
        p.changed = false;
        const Collider* a = colliders[firstOf(key)];
        const Collider* b = colliders[secondOf(key)];
        const bool bothLive = a != nullptr && b != nullptr && isLive(*a) && isLive(*b) &&
                              layersCollide(a->impl()->layer, b->impl()->layer);
        if (p.count > 0 && !p.reported && bothLive) {
            p.reported = true;
            p.trigger = a->isSensor() || b->isSensor();
            events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, firstOf(key),
                              secondOf(key)});
        } else if (p.count == 0 && p.reported) {
            p.reported = false;
            if (p.trigger) events.push_back({EventKind::TriggerExit, firstOf(key), secondOf(key)});
        }
        if (p.count == 0 && !p.reported) pairs.erase(key);
    }
    changedPairs.clear();
}

// The collider stops touching everything it touched: its partners (and itself, if its object
// still receives hooks) get the exit.
void PhysicsWorld::Impl::endContactsOf(PhysicsId id) {
    pairs.sortedKeys([&](std::uint64_t key,
                         const Pair& p) { return p.reported && (firstOf(key) == id || secondOf(key) == id); },
                     endingKeys);
    for (const std::uint64_t key : endingKeys) endPair(key, *pairs.find(key));
}

// Ends a reported pair now: its trigger exit is queued, or, when its enter has not been delivered
// yet, the enter is dropped instead.
void PhysicsWorld::Impl::endPair(std::uint64_t key, Pair& p) {
    p.reported = false;
    markChanged(key, p);
    bool cancelled = false;
    for (Event& e : events) {
        if (!e.done && e.kind != EventKind::TriggerExit && pairKey(e.a, e.b) == key) {
            e.done = true;
            cancelled = true;
        }
    }
    if (!cancelled && p.trigger) events.push_back({EventKind::TriggerExit, firstOf(key), secondOf(key)});
}

void PhysicsWorld::Impl::dispatchContacts() {
    if (stepping) return;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].done || !events[i].early) continue;
        events[i].done = true;
        Event e = events[i];
        deliver(e);
    }
    deliverPhase(EventKind::TriggerEnter);
    deliverPhase(EventKind::TriggerExit);
    deliverPhase(EventKind::CollisionEnter);
    deliverStays();
    // Exits caused by the hooks of this dispatch go out now rather than a step later.
    deliverPhase(EventKind::TriggerExit);
    std::erase_if(events, [](const Event& e) { return e.done; });
}

void PhysicsWorld::Impl::deliverPhase(EventKind kind) {
    // By index and by copy: hooks may append events (exits) while this runs.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].done || events[i].kind != kind) continue;
        events[i].done = true;
        Event e = events[i];
        deliver(e);
    }
}

namespace {

void sendContact(Collider& receiver, Collider& other, Hook hook) {
    Engine& engine = receiver.object().engine();
    SceneObject& o = receiver.object();
    switch (hook) {
        case kHookTriggerEnter:
            EngineInternal::callHooks(engine, o, hook, "onTriggerEnter",
                                      [&](Behaviour& b) { b.onTriggerEnter(other); });
            break;
        case kHookTriggerStay:
            EngineInternal::callHooks(engine, o, hook, "onTriggerStay",
                                      [&](Behaviour& b) { b.onTriggerStay(other); });
            break;
        case kHookTriggerExit:
            EngineInternal::callHooks(engine, o, hook, "onTriggerExit",
                                      [&](Behaviour& b) { b.onTriggerExit(other); });
            break;
        case kHookCollisionEnter:
            EngineInternal::callHooks(engine, o, hook, "onCollisionEnter",
                                      [&](Behaviour& b) { b.onCollisionEnter(other); });
            break;
        default:
            break;
    }
}

}  // namespace

void PhysicsWorld::Impl::deliver(Event& e) {
    const std::uint64_t key = pairKey(e.a, e.b);
    auto stillTouching = [&] {
        const Pair* p = pairs.find(key);
        return p != nullptr && p->reported;
    };
    const Hook hook = e.kind == EventKind::TriggerEnter  ? kHookTriggerEnter
                      : e.kind == EventKind::TriggerExit ? kHookTriggerExit
                                                         : kHookCollisionEnter;
    if (hook != kHookTriggerExit && !stillTouching()) return;
    // An enter goes to both sides even when the first side's hook ends the contact: the second
    // side would otherwise get the exit that follows without its enter, or not, depending on
    // which collider was made first.
    for (int side = 0; side < 2; ++side) {
        // Colliders live as long as the scene, but look them up afresh after every hook anyway.
        Collider* receiver = colliders[side == 0 ? e.a : e.b];
        Collider* other = colliders[side == 0 ? e.b : e.a];
        if (receiver == nullptr || other == nullptr) return;
        sendContact(*receiver, *other, hook);
    }
}

void PhysicsWorld::Impl::deliverStays() {
    // The keys are taken first: the hooks may end pairs. The list is kept between steps so a step
    // does not allocate (dispatch is never re-entered).
    pairs.sortedKeys([](std::uint64_t, const Pair& p) { return p.reported && p.trigger; }, stayKeys);
    for (const std::uint64_t key : stayKeys) {
        for (int side = 0; side < 2; ++side) {
            const Pair* p = pairs.find(key);
            if (p == nullptr || !p->reported) break;
            Collider* receiver = colliders[side == 0 ? firstOf(key) : secondOf(key)];
            Collider* other = colliders[side == 0 ? secondOf(key) : firstOf(key)];
            if (receiver == nullptr || other == nullptr) break;
            sendContact(*receiver, *other, kHookTriggerStay);
        }
    }
}

}  // namespace trap
