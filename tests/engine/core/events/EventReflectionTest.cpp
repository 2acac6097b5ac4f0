/*
 * Checks the run-time type ids of events: which ids an event accepts, how eventCast follows that
 * answer, and how the reference count ends an event's life. The static_asserts settle the id rule
 * at compile time on bare TypeLineage lists. The tests then repeat it on CEventSystemFlowUpdate
 * and on a local NodeEvent from another family, so that both acceptance and refusal are seen.
 */
#include "core/events/CEventSystemFlow.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

class NodeEvent : public CEvent {
    QEN_EVENT_REFLECTION(EET_NODE_TEMPLATES_CHANGED, EET_NODE)
    NodeEvent() : CEvent(EEC_NODE) {}
};

static_assert(core::TypeLineage<7, 3, 5>::accepts(0), "0 is any class");
static_assert(core::TypeLineage<7, 3, 5>::accepts(7) && core::TypeLineage<7, 3, 5>::accepts(5), "own and ancestor ids");
static_assert(!core::TypeLineage<7, 3, 5>::accepts(4), "no other id");
static_assert(!core::TypeLineage<7>::accepts(3), "a class without ancestors");

TEST(EventReflection, UpdateEventIdsCategoryAndPayload) {
    CEventSystemFlowUpdate update(1);
    EXPECT_EQ(update.getTypeId(), u32(EET_SYSTEM_FLOW_UPDATE));
    EXPECT_EQ(update.getTypeId(), 19u);
    EXPECT_EQ(update.category, u32(EEC_SYSTEM_FLOW));
    EXPECT_EQ(update.elapsed, 1u);
    EXPECT_EQ(update.getReferenceCount(), 1);
    // Its own id 19, an ancestor's 2 and the catch-all 0 are accepted. Neighbours such as 1, 3 and
    // 20 are refused, so a range check in place of exact matching would fail.
    for (u32 id : {19u, 2u, 0u})
        EXPECT_TRUE(update.isOfType(id)) << id;
    for (u32 id : {1u, 3u, 8u, 20u, 4096u})
        EXPECT_FALSE(update.isOfType(id)) << id;
}

TEST(EventReflection, EveryEventAnswersTheSharedClassNameFromItsOwnStatic) {
    CEventSystemFlowUpdate first(1), second(2);
    NodeEvent node;
    EXPECT_STREQ(first.getClassName().c_str(), L"#thisClassName");
    EXPECT_STREQ(node.getClassName().c_str(), L"#thisClassName");
    // Addresses are compared because the texts are equal and could not tell one static from
    // another.
    EXPECT_EQ(&first.getClassName(), &second.getClassName());
    EXPECT_NE(static_cast<const void*>(&first.getClassName()), static_cast<const void*>(&node.getClassName()));
}

TEST(EventReflection, CastFollowsIsOfType) {
    CEventSystemFlowUpdate update(1);
    NodeEvent node;
    CEvent* asEvent = &update;
    EXPECT_EQ(eventCast<CEventSystemFlowUpdate>(asEvent), &update);
    EXPECT_EQ(eventCast<CEventSystemFlow>(asEvent), &update);
    EXPECT_EQ(eventCast<CEvent>(asEvent), asEvent);
    EXPECT_EQ(eventCast<NodeEvent>(asEvent), nullptr);
    EXPECT_EQ(eventCast<CEventSystemFlow>(static_cast<CEvent*>(&node)), nullptr);
    EXPECT_EQ(eventCast<CEvent>(static_cast<CEvent*>(nullptr)), nullptr);
    const CEvent* constEvent = &update;
    EXPECT_EQ(eventCast<CEventSystemFlowUpdate>(constEvent), &update);
}

TEST(EventReflection, NodeEventAcceptsTheNodeFamily) {
    NodeEvent node;
    EXPECT_TRUE(node.isOfType(EET_NODE));
    EXPECT_TRUE(node.isOfType(EET_ANY));
    EXPECT_FALSE(node.isOfType(EET_MOUSE_INPUT));
}

TEST(EventReflection, ReleasingTheLastReferenceDestroysTheEvent) {
    // The count runs 1, 2, 1, 0, and only the release that reaches 0 returns true. That release
    // deletes the event, hence the allocation with new.
    auto* update = new CEventSystemFlowUpdate(1);
    update->grab();
    EXPECT_FALSE(update->releaseRef());
    EXPECT_TRUE(update->releaseRef());
}

} // namespace
