// The physics object and its scenes: a Bullet world per scene, the pair filter, per-contact
// materials, and the step run as a task of the host's dispatcher.
#include <algorithm>
#include <thread>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// Below this relative sliding speed (m/s) a new contact holds with static friction.
constexpr btScalar kKitStickingSpeed = btScalar(0.01);
// Passed to Bullet in the SceneImpl constructor as an element count, as is the algorithm pool size
// below.
constexpr int kKitManifoldPoolSize = 512;
constexpr int kKitAlgorithmPoolSize = 512;

PxReal CombineMaterialValues(PxReal a, PxReal b, PxCombineMode::Enum modeA, PxCombineMode::Enum modeB)
{
    // When the two materials ask for different modes, the higher enum value wins, and PhysX orders
    // them average, min, multiply, max. Values 0.2 and 0.8 with modes eMIN and eMAX therefore
    // combine to 0.8.
    switch (std::max(modeA, modeB))
    {
        case PxCombineMode::eMIN:
            return std::min(a, b);
        case PxCombineMode::eMULTIPLY:
            return a * b;
        case PxCombineMode::eMAX:
            return std::max(a, b);
        default:
            return 0.5f * (a + b);
    }
}

btVector3 VelocityAtPoint(const btCollisionObject* object, const btVector3& point)
{
    // An object that is not a btRigidBody has no velocity to ask for and counts as standing still.
    const btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr)
        return btVector3(0, 0, 0);
    // Bullet's "local point" here is an offset from the centre of mass in world axes, so
    // subtracting the position is enough and no rotation is applied.
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

ShapeImpl* KitShapeOf(const btCollisionObjectWrapper* wrapper)
{
    // Reads the pointer on the collision shape, which for a compound is the child being tested.
    // FilterShapeOf reads the one on the object instead.
    return static_cast<ShapeImpl*>(wrapper->getCollisionShape()->getUserPointer());
}

// Bullet asks once per new contact point: the two shapes' materials decide its friction and bounce.
bool KitContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int, const btCollisionObjectWrapper* wrapper1, int, int)
{
    ShapeImpl* shape0 = KitShapeOf(wrapper0);
    ShapeImpl* shape1 = KitShapeOf(wrapper1);
    // Without a kit shape on both sides there are no materials to combine, and the point keeps the
    // values Bullet gave it.
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    const MaterialImpl& a = *shape0->Material();
    const MaterialImpl& b = *shape1->Material();
    // Set before the friction test below, so that a contact without friction still gets its
    // bounce.
    point.m_combinedRestitution =
        CombineMaterialValues(a.getRestitution(), b.getRestitution(), a.getRestitutionCombineMode(), b.getRestitutionCombineMode());
    // The flag on either material is enough to remove friction from the contact.
    if ((a.getFlags() | b.getFlags()) & PxMaterialFlag::eDISABLE_FRICTION)
    {
        point.m_combinedFriction = 0;
        return true;
    }
    // Both velocities are taken at the contact itself, so spin counts as sliding as well as
    // travel.
    btVector3 relative = VelocityAtPoint(wrapper0->getCollisionObject(), point.getPositionWorldOnA()) -
                         VelocityAtPoint(wrapper1->getCollisionObject(), point.getPositionWorldOnB());
    // Removes the approach speed along the normal and leaves the tangential part. With normal (0,
    // 1, 0), a relative velocity of (0.005, -2, 0) becomes (0.005, 0, 0), which is under the 0.01
    // limit and takes static friction despite the hard impact.
    relative -= point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
    // Compares squares to avoid a root: 0.000025 against 0.0001 in the case above.
    const bool sliding = relative.length2() > kKitStickingSpeed * kKitStickingSpeed;
    point.m_combinedFriction = sliding ? CombineMaterialValues(a.getDynamicFriction(), b.getDynamicFriction(), a.getFrictionCombineMode(),
                                                               b.getFrictionCombineMode())
                                       : CombineMaterialValues(a.getStaticFriction(), b.getStaticFriction(), a.getFrictionCombineMode(),
                                                               b.getFrictionCombineMode());
    return true;
}

const ShapeImpl* FilterShapeOf(const btBroadphaseProxy* proxy)
{
    // A proxy's client object is the Bullet collision object. For a body with several shapes its
    // user pointer names one of them, so filtering works per object and not per child.
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != nullptr ? static_cast<const ShapeImpl*>(object->getUserPointer()) : nullptr;
}

bool IsActorKind(PxActor& actor, PxU32 types)
{
    // Whatever is neither static nor cloth is counted as dynamic.
    const PxU32 flag = actor.getType() == PxActorType::eRIGID_STATIC ? PxActorTypeFlag::eRIGID_STATIC
                       : actor.getType() == PxActorType::eCLOTH  ? PxActorTypeFlag::eCLOTH
                                                                  : PxActorTypeFlag::eRIGID_DYNAMIC;
    return (types & flag) != 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
btBroadphasePair* PairFilterCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
{
    // Bullet offers a pair again on every step its proxies move: only new pairs see the shader.
    if (btBroadphasePair* existing = findPair(proxy0, proxy1))
        return existing;
    // A refused pair is not stored, so findPair misses it and these tests and the shader run again
    // the next time the broadphase offers it.
    const ShapeImpl* shape0 = FilterShapeOf(proxy0);
    const ShapeImpl* shape1 = FilterShapeOf(proxy1);
    // Shapes of one actor never collide with each other, and a null return here means that Bullet
    // gets no pair to run narrow-phase tests on.
    if (shape0 == nullptr || shape1 == nullptr || &shape0->Actor() == &shape1->Actor() || !shape0->TakesPart() || !shape1->TakesPart())
        return nullptr;
    if (shape0->Actor().type == PxActorType::eRIGID_STATIC && shape1->Actor().type == PxActorType::eRIGID_STATIC)
        return nullptr;
    // Two triggers never make a pair.
    if (shape0->IsTrigger() && shape1->IsTrigger())
        return nullptr;
    // Filled by the shader through a reference; it starts at zero, so a shader that leaves it
    // alone asks for no events.
    PxPairFlags pairFlags = 0;
    const PxFilterFlags result =
        m_Shader(shape0->Attributes(), shape0->getSimulationFilterData(), shape1->Attributes(), shape1->getSimulationFilterData(), pairFlags);
    // Kill and suppress have the same effect here: the pair is not created.
    if (result & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS))
        return nullptr;
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    // The flags travel in the pair's spare integer. ReportStep finds the pair again and takes them
    // from it when a touch begins.
    if (pair != nullptr)
        pair->m_internalTmpValue = static_cast<int>(pairFlags);
    return pair;
}

// ---------------------------------------------------------------------------------------------
void StepTask::run()
{
    m_Scene.RunStep();
}

void StepTask::release()
{
    // The base call hands completion on to the continuation and must come before MarkStepDone.
    // Once the step is marked done, another thread may fetch it and have simulate arm this same
    // task again.
    PxLightCpuTask::release();
    // The last touch of the task: fetchResults may follow at once on another thread.
    m_Scene.MarkStepDone();
}

SceneImpl::SceneImpl(PhysicsImpl& physics, const PxSceneDesc& desc)
    : m_Physics(physics), m_TaskManager(desc.cpuDispatcher), m_StepTask(*this), m_EventCallback(desc.simulationEventCallback),
      m_Gravity(desc.gravity), m_BounceThreshold(desc.bounceThresholdVelocity), m_Flags(desc.flags)
{
    // Bullet's default pools (4,096 manifolds and pair algorithms, a few megabytes, every element
    // touched when made) dominated the start of a process that makes a scene; beyond the pools
    // Bullet allocates through the host like everything else.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kKitManifoldPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kKitAlgorithmPoolSize;
    // The objects below are built in order of dependence. Bullet keeps plain pointers to them and
    // does not take ownership, so the destructor has to delete each one.
    m_Configuration = new btDefaultCollisionConfiguration(pools);
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    // Because the broadphase is given this cache instead of making its own, it does not delete it
    // either.
    m_PairCache = new PairFilterCache(desc.filterShader);
    m_Broadphase = new btDbvtBroadphase(m_PairCache);
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new btDiscreteDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    // Static shapes update their bounds when they move; a step updates only the active objects.
    m_World->setForceUpdateAllAabbs(false);
    m_World->setGravity(ToBt(m_Gravity));
    m_World->getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
    m_FixedShape = new btEmptyShape();
    // Mass zero makes this body immovable to Bullet. It is not added to the world here.
    m_FixedBody = new btRigidBody(0.0f, nullptr, m_FixedShape);
}

SceneImpl::~SceneImpl()
{
    delete m_FixedBody;
    delete m_FixedShape;
    // The world goes before the broadphase and the dispatcher, since its destructor still uses
    // them to clean up objects left in it.
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_PairCache;
    delete m_Dispatcher;
    delete m_Configuration;
}

void SceneImpl::WaitForStep()
{
    // The wait spins and yields its time slice. The acquire load keeps later reads of the step's
    // results from moving ahead of the flag.
    while (!m_StepDone.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void SceneImpl::RemoveAllActors()
{
    // Takes actors from the back, so the array does not shift. No step may be pending here:
    // removeActor would then refuse, the array would not shrink and the loop would not end.
    while (m_Actors.size() > 0)
        removeActor(*m_Actors[m_Actors.size() - 1], false);
}

void SceneImpl::release()
{
    // A running step uses the actors and the world, so it is finished first. Its events still
    // reach the callback during this call.
    if (m_StepPending)
        fetchResults(true, nullptr);
    RemoveAllActors();
    // Taken off the physics object's list before the memory goes, so that PhysicsImpl::release
    // does not meet a dead scene.
    m_Physics.Forget(this);
    Delete(this);
}

PxPhysics& SceneImpl::getPhysics()
{
    return m_Physics;
}

bool SceneImpl::CheckNotStepping(const char* operation) const
{
    // Pending lasts from simulate until fetchResults has taken the step, not just until the task
    // ends. A finished step that was not fetched still blocks changes.
    if (!m_StepPending)
        return true;
    Report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "%s: not allowed while the scene is simulating", operation);
    return false;
}

void SceneImpl::setGravity(const PxVec3& gravity)
{
    if (!gravity.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::setGravity: the gravity is not finite");
        return;
    }
    if (!CheckNotStepping("PxScene::setGravity"))
        return;
    m_Gravity = gravity;
    m_World->setGravity(ToBt(gravity));
}

void SceneImpl::setBounceThresholdVelocity(PxReal velocity)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too.
    if (!(velocity > 0.0f) || !std::isfinite(velocity))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::setBounceThresholdVelocity: the velocity must be positive");
        return;
    }
    if (!CheckNotStepping("PxScene::setBounceThresholdVelocity"))
        return;
    m_BounceThreshold = velocity;
    // The solver has its own copy of the threshold, so both must change together.
    m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void SceneImpl::setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client)
{
    if (client != 0)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::setSimulationEventCallback: only client 0 exists");
        return;
    }
    // Allowed during a step: the callback is read while reporting, inside fetchResults, and not by
    // the step task.
    m_EventCallback = callback;
}

void SceneImpl::addActor(PxActor& actor)
{
    ActorCore& core = CoreOf(actor);
    // Refuses an actor that is in another scene and one that is already in this scene.
    if (core.scene != nullptr)
    {
        Report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "PxScene::addActor: the actor is already in a scene");
        return;
    }
    if (!CheckNotStepping("PxScene::addActor"))
        return;
    core.scene = this;
    // Cloth is stepped by the scene but takes no part in the rigid world.
    if (actor.getType() == PxActorType::eCLOTH)
    {
        m_Actors.push_back(&actor);
        return;
    }
    if (actor.getType() == PxActorType::eRIGID_STATIC)
        static_cast<StaticActorImpl&>(actor).AddToWorld(*m_World);
    else
        static_cast<DynamicActorImpl&>(actor).AddToWorld(*m_World);
    m_Actors.push_back(&actor);
    // Joints attach last, when the actor is in the Bullet world; removeActor undoes this in the
    // opposite order.
    for (int i = 0; i < core.joints.size(); ++i)
        core.joints[i]->Attach();
}

void SceneImpl::removeActor(PxActor& actor, bool)
{
    ActorCore& core = CoreOf(actor);
    // An actor that is not in this scene is ignored without a report, while a call during a step
    // is reported by CheckNotStepping.
    if (core.scene != this || !CheckNotStepping("PxScene::removeActor"))
        return;
    if (actor.getType() == PxActorType::eCLOTH)
    {
        core.scene = nullptr;
        RemoveInOrder(m_Actors, &actor);
        return;
    }
    // The joints let go while the body is still in the world.
    for (int i = 0; i < core.joints.size(); ++i)
        core.joints[i]->Detach();
    if (actor.getType() == PxActorType::eRIGID_STATIC)
        static_cast<StaticActorImpl&>(actor).RemoveFromWorld(*m_World);
    else
        static_cast<DynamicActorImpl&>(actor).RemoveFromWorld(*m_World);
    // Ends the touches of each shape with the actor marked as gone. The lost events wait in m_Gone
    // until the next fetchResults.
    for (int i = 0; i < core.shapes.size(); ++i)
        ShapeGone(core.shapes[i], true);
    core.scene = nullptr;
    // Keeps the order of the remaining actors, which getActors exposes through its start index.
    RemoveInOrder(m_Actors, &actor);
}

PxU32 SceneImpl::getNbActors(PxU32 types) const
{
    PxU32 count = 0;
    for (int i = 0; i < m_Actors.size(); ++i)
        count += IsActorKind(*m_Actors[i], types) ? 1 : 0;
    return count;
}

PxU32 SceneImpl::getActors(PxU32 types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (int i = 0; i < m_Actors.size() && written < bufferSize; ++i)
    {
        if (!IsActorKind(*m_Actors[i], types))
            continue;
        // The start index counts matching actors, not array slots. With a static and two dynamic
        // actors, asking for dynamic ones from index 1 writes the second dynamic actor and returns
        // 1.
        if (seen++ >= startIndex)
            buffer[written++] = m_Actors[i];
    }
    return written;
}

bool SceneImpl::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    // The negated test rejects zero, negative values and NaN; isfinite then rejects infinity.
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::simulate: the elapsed time must be positive and finite");
        return false;
    }
    if (!CheckNotStepping("PxScene::simulate"))
        return false;
    m_StepPending = true;
    // The step's state must be complete before the reference is dropped below, because the task
    // may start on another thread at that moment.
    m_StepDone.store(false, std::memory_order_relaxed);
    m_StepTime = elapsedTime;
    // Arms the task with one reference and adds one to the completion task, if there is one, so
    // that it cannot start before the step ends.
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    // Drops the task's last reference, which submits it to the dispatcher.
    m_StepTask.removeReference();
    return true;
}

void SceneImpl::RunStep()
{
    // Bullet's solver iterations are the world's: the largest count any body asks for.
    int iterations = 0;
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->getType() == PxActorType::eRIGID_DYNAMIC)
        {
            DynamicActorImpl& body = static_cast<DynamicActorImpl&>(*m_Actors[i]);
            PxU32 position = 0, velocity = 0;
            body.getSolverIterationCounts(position, velocity);
            // Only the position count is used. Bodies asking for 4 and 12 iterations make the
            // whole world run 12.
            iterations = std::max(iterations, static_cast<int>(position));
            body.BeforeStep(m_StepTime);
        }
    // Without dynamic actors the solver keeps the count it had.
    if (iterations > 0)
        m_World->getSolverInfo().m_numIterations = iterations;
    // No sub-steps: one step of exactly the elapsed time.
    m_World->stepSimulation(m_StepTime, 0);
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->getType() == PxActorType::eRIGID_DYNAMIC)
            static_cast<DynamicActorImpl&>(*m_Actors[i]).AfterStep(*m_World);
    // Runs after the solver, and only collects the broken joints. The callback hears of them in
    // ReportStep, on the thread that calls fetchResults.
    for (int i = 0; i < m_Joints.size(); ++i)
        if (m_Joints[i]->CheckBreak(m_StepTime))
            m_Broken.push_back(m_Joints[i]);
    // Cloth steps last, when the rigid bodies have already moved.
    for (int i = 0; i < m_Actors.size(); ++i)
        if (m_Actors[i]->getType() == PxActorType::eCLOTH)
            StepCloth(*m_Actors[i], m_StepTime, getGravity());
}

bool SceneImpl::checkResults(bool block)
{
    // With no step outstanding the answer is true, whereas fetchResults returns false in that case
    // because there is nothing to take.
    if (!m_StepPending)
        return true;
    if (block)
        WaitForStep();
    return m_StepDone.load(std::memory_order_acquire);
}

bool SceneImpl::fetchResults(bool block, PxU32* errorState)
{
    if (errorState != nullptr)
        *errorState = 0;
    // A call that does not block and comes too early returns false and leaves the step pending, so
    // it can be repeated.
    if (!m_StepPending || !checkResults(block))
        return false;
    // Cleared before the events go out, so calls made from the callbacks pass CheckNotStepping.
    m_StepPending = false;
    ReportStep();
    return true;
}

// ---------------------------------------------------------------------------------------------
void SceneImpl::ShapeGone(ShapeImpl* shape, bool actorGone)
{
    for (int i = 0; i < m_Touches.size();)
    {
        Touch& touch = m_Touches[i];
        // Finds which side of the pair the shape is on, or -1 if the touch does not involve it.
        const int side = touch.shapes[0] == shape ? 0 : (touch.shapes[1] == shape ? 1 : -1);
        if (side < 0)
        {
            ++i;
            continue;
        }
        // Out of the index at once: a new shape at the same address is another pair.
        touch.removed |= side == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1;
        if (actorGone)
            touch.actorGone |= side == 0 ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : PxContactPairHeaderFlag::eREMOVED_ACTOR_1;
        // Copied after the flags are set, since ReportStep reads them from this copy.
        m_Gone.push_back(touch);
        m_TouchIndex.remove(PairKey{touch.shapes[0], touch.shapes[1]});
        const int last = m_Touches.size() - 1;
        if (i != last)
        {
            // Fills the hole with the last touch and corrects its index. Removing slot 0 of three
            // moves slot 2 to 0, and i stays at 0 so that the moved touch is examined too.
            m_Touches[i] = m_Touches[last];
            m_TouchIndex.insert(PairKey{m_Touches[i].shapes[0], m_Touches[i].shapes[1]}, i);
        }
        m_Touches.pop_back();
    }
}

namespace
{
// The kit shape a manifold point touches on one object: a body's child, or the object's own shape.
ShapeImpl* PointShape(const btCollisionObject* object, int childIndex)
{
    // The object's user pointer is null for objects that do not belong to a kit shape, and callers
    // must expect that result.
    ShapeImpl* shape = static_cast<ShapeImpl*>(object->getUserPointer());
    if (shape == nullptr || shape->OwnObject() == object)
        return shape;
    // An object that is not the shape's own is the body of a dynamic actor, where the child index
    // picks the part that was touched. The cast rests on this.
    return static_cast<const DynamicActorImpl*>(shape->getActor())->BodyPart(childIndex);
}

bool IsStaticOrKinematic(const PxRigidActor* actor)
{
    // The cast holds because cloth never enters the rigid world, so a touching actor that is not
    // static is dynamic.
    return actor->getType() == PxActorType::eRIGID_STATIC || static_cast<const DynamicActorImpl*>(actor)->IsKinematic();
}
}  // namespace

void SceneImpl::SendTouchEvents(Touch& touch, PxPairFlags events, const btPersistentManifold* manifold)
{
    // Callers have already masked the events with the pair's flags, so zero means that the pair
    // did not ask for this one.
    if (m_EventCallback == nullptr || events == 0)
        return;
    if (touch.triggerSide >= 0)
    {
        // A trigger pair: found and lost only.
        events &= PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
        if (events == 0)
            return;
        // The trigger may be on either side, and 1 - t gives the other one.
        const int t = touch.triggerSide;
        PxTriggerPair pair;
        pair.triggerShape = touch.shapes[t];
        pair.triggerActor = touch.actors[t];
        pair.otherShape = touch.shapes[1 - t];
        pair.otherActor = touch.actors[1 - t];
        pair.status = events;
        // Removal is stored by side and must be translated to trigger and other. With the trigger
        // on side 1, a removed shape 0 sets eDELETED_SHAPE_OTHER.
        const PxU16 removedTrigger = t == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1;
        const PxU16 removedOther = t == 0 ? PxContactPairFlag::eREMOVED_SHAPE_1 : PxContactPairFlag::eREMOVED_SHAPE_0;
        if (touch.removed & removedTrigger)
            pair.flags |= PxTriggerPairFlag::eDELETED_SHAPE_TRIGGER;
        if (touch.removed & removedOther)
            pair.flags |= PxTriggerPairFlag::eDELETED_SHAPE_OTHER;
        m_EventCallback->onTrigger(&pair, 1);
        return;
    }
    PxContactPairHeader header;
    header.actors[0] = touch.actors[0];
    header.actors[1] = touch.actors[1];
    header.flags = touch.actorGone;
    PxContactPair pair;
    pair.shapes[0] = touch.shapes[0];
    pair.shapes[1] = touch.shapes[1];
    pair.events = events;
    pair.flags = touch.removed | PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    // The buffer is shared by all contact events, so the points passed to the callback are valid
    // only until the next event is prepared.
    m_Points.resize(0);
    if (manifold != nullptr && (touch.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) != 0)
    {
        // Bullet's normal points from its second object to its first; the pair's from shape 1 to 0.
        const bool flipped = PointShape(manifold->getBody0(), manifold->getContactPoint(0).m_index0) != touch.shapes[0];
        // Sends all points of the manifold, including those farther apart than the touching
        // distance used in ReportStep.
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            PxContactPairPoint point;
            // ReportStep orders the shapes by address, so the manifold's first object may be shape
            // 1; the normal is then turned round.
            const btVector3 normal = flipped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            // Reports the midpoint between the two surface points: heights 0.02 and 0 give 0.01.
            point.position = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            point.separation = p.getDistance();
            point.normal = FromBt(normal);
            // The impulse along the normal only; friction is not part of it.
            point.impulse = FromBt(normal * p.getAppliedImpulse());
            m_Points.push_back(point);
        }
    }
    pair.contactCount = static_cast<PxU32>(m_Points.size());
    // The address of element 0 may not be taken from an empty array, so no points means a null
    // pointer.
    pair.points = m_Points.size() > 0 ? &m_Points[0] : nullptr;
    m_EventCallback->onContact(header, &pair, 1);
}

void SceneImpl::ReportStep()
{
    // The new number marks the touches seen in this pass; those left with an older number are lost
    // at the end.
    ++m_StepCount;
    if (m_Broken.size() > 0)
    {
        btAlignedObjectArray<PxConstraintInfo> infos;
        for (int i = 0; i < m_Broken.size(); ++i)
        {
            PxConstraintInfo info;
            info.constraint = m_Broken[i]->getConstraint();
            info.externalReference = m_Broken[i]->userData;
            infos.push_back(info);
        }
        // Emptied before the callback runs, which works on the local copy, and emptied even when
        // no callback is set.
        m_Broken.resize(0);
        if (m_EventCallback != nullptr)
            m_EventCallback->onConstraintBreak(&infos[0], static_cast<PxU32>(infos.size()));
    }
    // Pairs whose shape went since the last step: lost, marked removed.
    btAlignedObjectArray<Touch> gone;
    // Worked from a copy, so a callback that removes more shapes adds to m_Gone for the next step
    // without disturbing this loop.
    gone.copyFromArray(m_Gone);
    m_Gone.resize(0);
    for (int i = 0; i < gone.size(); ++i)
        SendTouchEvents(gone[i], gone[i].pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST, nullptr);

    btDispatcher* dispatcher = m_World->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        // Bullet keeps a manifold while the bounds overlap, even without contacts. Skipping it
        // lets an earlier touch be found lost below.
        if (count == 0)
            continue;
        // The first point names the shapes for the whole manifold.
        ShapeImpl* a = PointShape(manifold->getBody0(), manifold->getContactPoint(0).m_index0);
        ShapeImpl* b = PointShape(manifold->getBody1(), manifold->getContactPoint(0).m_index1);
        if (a == nullptr || b == nullptr)
            continue;
        // Touching: a point within the larger of the two contact offsets.
        const btScalar reach = std::max(a->getContactOffset(), b->getContactOffset());
        // With offsets 0.02 and 0.05, a point 0.04 apart touches and one 0.06 apart does not.
        // Penetrating points have a negative distance and so pass.
        bool touching = false;
        for (int i = 0; i < count && !touching; ++i)
            touching = manifold->getContactPoint(i).getDistance() <= reach;
        if (!touching)
            continue;
        // One order by address gives a pair the same key whichever way Bullet lists its objects.
        if (b < a)
            std::swap(a, b);
        const PairKey key{a, b};
        int* index = m_TouchIndex.find(key);
        if (index == nullptr)
        {
            // Looked up by the objects' proxies, since the filter flags are stored per object
            // pair. The touch keeps a copy, which is still there for the lost event when Bullet's
            // pair is gone.
            const btBroadphasePair* pair =
                m_PairCache->findPair(const_cast<btBroadphaseProxy*>(manifold->getBody0()->getBroadphaseHandle()),
                                     const_cast<btBroadphaseProxy*>(manifold->getBody1()->getBroadphaseHandle()));
            Touch touch;
            touch.shapes[0] = a;
            touch.shapes[1] = b;
            touch.actors[0] = a->getActor();
            touch.actors[1] = b->getActor();
            // Without a pair the flags are zero: the touch is still tracked but sends nothing.
            touch.pairFlags = pair != nullptr ? PairFilterCache::PairFlagsOf(*pair) : 0;
            // Static and kinematic bodies touch nothing but triggers.
            if (!a->IsTrigger() && !b->IsTrigger() && IsStaticOrKinematic(touch.actors[0]) && IsStaticOrKinematic(touch.actors[1]))
                continue;
            touch.removed = 0;
            touch.actorGone = 0;
            // At most one side is a trigger, because the pair filter refuses two.
            touch.triggerSide = a->IsTrigger() ? 0 : (b->IsTrigger() ? 1 : -1);
            touch.seen = m_StepCount;
            m_Touches.push_back(touch);
            m_TouchIndex.insert(key, m_Touches.size() - 1);
            SendTouchEvents(m_Touches[m_Touches.size() - 1], touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_FOUND, manifold);
            continue;
        }
        Touch& touch = m_Touches[*index];
        // Two shapes can share more than one manifold. The first one in a step sends the event and
        // the rest are skipped, so a pair reports once per step.
        if (touch.seen == m_StepCount)
            continue;
        touch.seen = m_StepCount;
        SendTouchEvents(touch, touch.pairFlags & PxPairFlag::eNOTIFY_TOUCH_PERSISTS, manifold);
    }
    // Pairs no manifold touched in this step.
    for (int i = 0; i < m_Touches.size();)
    {
        if (m_Touches[i].seen == m_StepCount)
        {
            ++i;
            continue;
        }
        // Copied because the slot is overwritten below. The touch has left both the array and the
        // index by the time the callback hears of it.
        Touch lost = m_Touches[i];
        m_TouchIndex.remove(PairKey{lost.shapes[0], lost.shapes[1]});
        const int last = m_Touches.size() - 1;
        if (i != last)
        {
            m_Touches[i] = m_Touches[last];
            m_TouchIndex.insert(PairKey{m_Touches[i].shapes[0], m_Touches[i].shapes[1]}, i);
        }
        m_Touches.pop_back();
        // There is no manifold for an ended touch, so the event carries no contact points.
        SendTouchEvents(lost, lost.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Bullet's contact callback is process-wide: set while any physics object lives.
int s_KitPhysicsObjects;

PhysicsImpl::PhysicsImpl(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale)
{
    // The first object installs the callback; later ones only raise the count.
    if (s_KitPhysicsObjects++ == 0)
        gContactAddedCallback = &KitContactAdded;
}

PhysicsImpl::~PhysicsImpl()
{
    // The last object clears the callback, but only if it is still this one, so a callback
    // installed by other code stays.
    if (--s_KitPhysicsObjects == 0 && gContactAddedCallback == &KitContactAdded)
        gContactAddedCallback = nullptr;
}

void PhysicsImpl::release()
{
    // Each loop relies on the released object leaving its list, or it would not end. Users go
    // before what they use: scenes before actors, and actors before the materials and meshes of
    // their shapes.
    while (m_Scenes.size() > 0)
        m_Scenes[m_Scenes.size() - 1]->release();
    while (m_Actors.size() > 0)
        m_Actors[m_Actors.size() - 1]->release();
    while (m_Joints.size() > 0)
        m_Joints[m_Joints.size() - 1]->release();
    while (m_Materials.size() > 0)
        m_Materials[m_Materials.size() - 1]->release();
    while (m_Fabrics.size() > 0)
        DestroyFabric(m_Fabrics[m_Fabrics.size() - 1]);
    // Meshes still held by their creators go with the physics object.
    while (m_ConvexMeshes.size() > 0)
        m_ConvexMeshes[m_ConvexMeshes.size() - 1]->Destroy();
    while (m_TriangleMeshes.size() > 0)
        m_TriangleMeshes[m_TriangleMeshes.size() - 1]->Destroy();
    Delete(this);
}

PxScene* PhysicsImpl::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createScene: the scene description is not valid");
        return nullptr;
    }
    SceneImpl* scene = New<SceneImpl>("PxScene", *this, desc);
    // Only a scene that was really created is listed, because release calls through every entry.
    if (scene != nullptr)
        m_Scenes.push_back(scene);
    return scene;
}

template<class Impl>
Impl* PhysicsImpl::CreateActor(const PxTransform& pose, const char* typeName)
{
    // Checked before anything is allocated, so a refused pose leaves no trace in the actor list.
    if (!pose.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::create %s: the pose is not finite", typeName);
        return nullptr;
    }
    Impl* actor = New<Impl>(typeName, *this, pose);
    if (actor != nullptr)
        m_Actors.push_back(actor);
    return actor;
}

PxRigidStatic* PhysicsImpl::createRigidStatic(const PxTransform& pose)
{
    return CreateActor<StaticActorImpl>(pose, "PxRigidStatic");
}

PxRigidDynamic* PhysicsImpl::createRigidDynamic(const PxTransform& pose)
{
    return CreateActor<DynamicActorImpl>(pose, "PxRigidDynamic");
}

PxMaterial* PhysicsImpl::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    // Friction has no upper limit, but restitution must lie within 0 and 1, both included. The
    // isfinite tests are needed for NaN, which would pass the range comparisons.
    if (!std::isfinite(staticFriction) || !std::isfinite(dynamicFriction) || !std::isfinite(restitution) || staticFriction < 0.0f ||
        dynamicFriction < 0.0f || restitution < 0.0f || restitution > 1.0f)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxPhysics::createMaterial: a value is out of range");
        return nullptr;
    }
    MaterialImpl* material = New<MaterialImpl>("PxMaterial", *this, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        m_Materials.push_back(material);
    return material;
}

PxU32 PhysicsImpl::getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    return CopyOut(m_Materials, buffer, bufferSize, startIndex);
}
}  // namespace kit
}  // namespace physx
