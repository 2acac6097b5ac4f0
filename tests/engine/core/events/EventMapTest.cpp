/*
 * Exercises event dispatch: a receiver offers an event to its pre-handlers, then to the row its
 * map holds for the event's own id, then to its post-handlers, and the first one to return true
 * ends the walk. A handling class builds a static map from its parent's map and its own rows, and
 * its onEvent hands that map to dispatchThroughMap. Handlers write words to gLog, so comparing one
 * string shows who ran and in what order. That log is shared, so the fixture clears it before each
 * test and loops over cases clear it again.
 */
#include "core/events/EventMap.h"
#include "core/events/CEventSystemFlow.h"
#include "core/properties/PropertyContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qen;

namespace {

// Builds an event class from ids: Id is the one the event reports as its own, and Ancestors are
// further types it belongs to. PressedEvent thus reports EET_CONTROL_PRESSED but also answers to
// EET_CONTROL_PRESS_GAINED.
template <u32 Id, u32 Category, u32... Ancestors>
class TestEvent : public CEvent {
    QEN_EVENT_REFLECTION(Id, Ancestors...)
    TestEvent() : CEvent(Category) {}
};

using PressedEvent = TestEvent<EET_CONTROL_PRESSED, EEC_NODE, EET_NODE, EET_CONTROL_PRESS_GAINED>;
using LocaleEvent = TestEvent<EET_NODE_LOCALE_CHANGED, EEC_NODE, EET_NODE>;
using UnmappedEvent = TestEvent<EET_GAME + 7, EEC_GAME, EET_GAME>;

std::string gLog;

// Puts a space before each entry but the first, so "base locale" followed by "post0" reads "base
// locale post0".
void note(const char* what) {
    if (!gLog.empty())
        gLog += ' ';
    gLog += what;
}

// A handling class with rows keyed by a class id (19, 44) and by a family id
// (52) that no event reports as its own.
class BaseReceiver : public IEventHandler {
public:
    // The map is built on the first call, so a derived class can ask for it while building its own
    // without depending on the order of static setup. The first two rows take their id from the
    // handler's event class; onPressFamily takes a plain CEvent, so its id is given by hand.
    static const EventMap& getEventMap() {
        static const EventMap map(EventMap::getEmptyMap(),
                                  {
                                      EventMap::row<&BaseReceiver::onUpdate>(),
                                      EventMap::row<&BaseReceiver::onLocale>(),
                                      EventMap::row<&BaseReceiver::onPressFamily>(EET_CONTROL_PRESS_GAINED),
                                  });
        return map;
    }

    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    virtual bool onUpdate(CEventSystemFlowUpdate* event) {
        note("base update");
        LastElapsed = event->elapsed;
        return Takes;
    }
    virtual bool onLocale(LocaleEvent*) {
        note("base locale");
        // Adds a listener while the row is running, which shows at what moment the dispatcher
        // looks at the post-handler list.
        if (ListenerToAddDuringRow)
            addPostHandler(ListenerToAddDuringRow);
        return Takes;
    }
    virtual bool onPressFamily(CEvent*) {
        note("press family");
        return true;
    }

    // The answer of onUpdate and onLocale: true ends the dispatch, false passes the event on to
    // the post-handlers.
    bool Takes = true;
    u32 LastElapsed = 0;
    IEventHandler* ListenerToAddDuringRow = nullptr;
};

// Overrides a virtual handler without a row of its own, and lists id 44 again
// with its own handler.
class DerivedReceiver : public BaseReceiver {
public:
    static const EventMap& getEventMap() {
        static const EventMap map(BaseReceiver::getEventMap(), {EventMap::row<&DerivedReceiver::onLocaleReplaced>()});
        return map;
    }

    // getEventMap is static and not virtual, so the inherited onEvent would go on using the
    // parent's map. A class with its own map has to override onEvent too.
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    bool onUpdate(CEventSystemFlowUpdate*) override {
        note("derived update");
        return true;
    }
    bool onLocaleReplaced(LocaleEvent*) {
        note("derived locale");
        return true;
    }
};

// A pre- or post-handler that notes its name and answers as told.
class Listener : public IEventHandler {
public:
    Listener(std::string name, bool takes) : Name(std::move(name)), Takes(takes) {}

    bool onEvent(CEvent*) override {
        note(Name.c_str());
        // Target is used without a check, so a test that sets ToAdd must set Target as well. ToAdd
        // is cleared afterwards, so the listener is added only once.
        if (ToAdd)
            Target->addPostHandler(ToAdd);
        ToAdd = nullptr;
        return Takes;
    }

    std::string Name;
    bool Takes;
    IEventHandler* Target = nullptr;
    IEventHandler* ToAdd = nullptr;
};

class EventDispatch : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
};

TEST_F(EventDispatch, TheRowOfTheEventsOwnIdRuns) {
    BaseReceiver receiver;
    CEventSystemFlowUpdate update(16);
    EXPECT_TRUE(receiver.onEvent(&update));
    EXPECT_EQ(gLog, "base update");
    EXPECT_EQ(receiver.LastElapsed, 16u);
}

TEST_F(EventDispatch, FamilyRowIsNotSelectedByAMemberOfTheFamily) {
    BaseReceiver receiver;
    PressedEvent pressed;
    // Confirms that the event belongs to the family, so the refusal below comes from the lookup,
    // which goes by the event's own id and does not try its ancestors.
    ASSERT_TRUE(pressed.isOfType(EET_CONTROL_PRESS_GAINED));
    EXPECT_FALSE(receiver.onEvent(&pressed));
    EXPECT_EQ(gLog, "");
}

TEST_F(EventDispatch, SubclassOverrideIsReachedThroughTheBaseRow) {
    DerivedReceiver receiver;
    CEventSystemFlowUpdate update(1);
    // The row was made from BaseReceiver::onUpdate. Calling a virtual method through a member
    // pointer still picks the override of the actual object.
    EXPECT_TRUE(receiver.onEvent(&update));
    EXPECT_EQ(gLog, "derived update");
}

TEST_F(EventDispatch, OwnRowReplacesTheParentsRowInTheDerivedMapOnly) {
    const EventMap& base = BaseReceiver::getEventMap();
    const EventMap& derived = DerivedReceiver::getEventMap();
    EXPECT_EQ(base.size(), 3u);
    // Three rows are inherited and one of them is replaced, so the size stays 3 and does not
    // become 4.
    EXPECT_EQ(derived.size(), 3u);
    EXPECT_NE(base.find(EET_NODE_LOCALE_CHANGED), derived.find(EET_NODE_LOCALE_CHANGED));
    EXPECT_EQ(base.find(EET_SYSTEM_FLOW_UPDATE), derived.find(EET_SYSTEM_FLOW_UPDATE));

    LocaleEvent locale;
    BaseReceiver baseReceiver;
    DerivedReceiver derivedReceiver;
    EXPECT_TRUE(baseReceiver.onEvent(&locale));
    EXPECT_TRUE(derivedReceiver.onEvent(&locale));
    EXPECT_EQ(gLog, "base locale derived locale");
}

TEST_F(EventDispatch, AccessorReturnsTheSameMapEachTime) {
    EXPECT_EQ(&BaseReceiver::getEventMap(), &BaseReceiver::getEventMap());
    EXPECT_EQ(EventMap::getEmptyMap().size(), 0u);
    EXPECT_EQ(EventMap::getEmptyMap().find(EET_ANY), nullptr);
}

TEST_F(EventDispatch, InheritKeepsRowsAlreadyPresent) {
    EventMap map;
    const SEventMapRow ownRow = EventMap::row<&DerivedReceiver::onLocaleReplaced>();
    const EventHandlerFunction own = ownRow.handler;
    map.findOrInsert(EET_NODE_LOCALE_CHANGED) = ownRow;
    // Inheriting only fills gaps: the locale row set above stays, and the two other base rows are
    // added, which makes 3.
    map.inherit(BaseReceiver::getEventMap());
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.find(EET_NODE_LOCALE_CHANGED), own);
    EXPECT_EQ(map.find(EET_SYSTEM_FLOW_UPDATE), BaseReceiver::getEventMap().find(EET_SYSTEM_FLOW_UPDATE));
}

TEST_F(EventDispatch, RowRefusesAnUnrelatedReceiverOrEventClass) {
    IEventHandler stranger;
    BaseReceiver receiver;
    CEventSystemFlowUpdate update(1);
    LocaleEvent locale;
    EventHandlerFunction onUpdate = BaseReceiver::getEventMap().find(EET_SYSTEM_FLOW_UPDATE);
    // The handler is called directly on an object that is no BaseReceiver. The row has to check
    // the receiver's class before it calls the method, and answers false here.
    EXPECT_FALSE(onUpdate(stranger, &update));
    // A row keyed by hand to an id of another class must not reach the method.
    EXPECT_FALSE(EventMap::row<&BaseReceiver::onUpdate>(EET_NODE_LOCALE_CHANGED).handler(receiver, &locale));
    EXPECT_EQ(gLog, "");
}

// The handler part placed after another base, and a method of a class beside
// it: the bound handlers must still reach the receiving object itself.
struct Padding {
    virtual ~Padding() = default;
    // These bytes push the handler part away from the start of the object, so a cast that ignores
    // the offset would give a wrong address.
    u64 bytes[3] = {};
};

class SeenBy {
public:
    virtual ~SeenBy() = default;
    bool onUpdateSeen(CEventSystemFlowUpdate*) {
        // Records the address of the SeenBy part, which is not the start of an object that has
        // other bases in front of it.
        Seen = this;
        return true;
    }
    const void* Seen = nullptr;
};

class LaterBaseReceiver : public Padding, public IEventHandler, public SeenBy {
public:
    bool onLocaleSeen(LocaleEvent*) {
        Seen = this;
        return true;
    }
    const void* Seen = nullptr;
};

TEST_F(EventDispatch, BoundRowsReachTheReceivingObjectWithoutChecks) {
    LaterBaseReceiver receiver;
    // The rows receive only this part of the object. They have to get from it to the whole
    // receiver, and for the second row across to the SeenBy base.
    IEventHandler& handlerPart = receiver;
    LocaleEvent locale;
    CEventSystemFlowUpdate update(1);
    EXPECT_TRUE(EventMap::row<&LaterBaseReceiver::onLocaleSeen>().boundHandler(handlerPart, &locale));
    EXPECT_EQ(receiver.Seen, &receiver);
    EXPECT_TRUE(EventMap::row<&SeenBy::onUpdateSeen>().boundHandler(handlerPart, &update));
    // LaterBaseReceiver has a Seen of its own that hides this one, hence the qualified name. The
    // cast moves the expected address to the SeenBy part, which a void pointer comparison would
    // not do.
    EXPECT_EQ(receiver.SeenBy::Seen, static_cast<SeenBy*>(&receiver));

    // A row keyed by hand to another class's id keeps its event check.
    BaseReceiver base;
    // onUpdate needs a CEventSystemFlowUpdate, so a LocaleEvent is turned away even though its id
    // matches the row's key.
    EXPECT_FALSE(EventMap::row<&BaseReceiver::onUpdate>(EET_NODE_LOCALE_CHANGED).boundHandler(base, &locale));
    // onPressFamily takes any CEvent, so it runs although the event's id is not the row's.
    // Matching ids is the job of the map lookup, which this call goes around.
    EXPECT_TRUE(EventMap::row<&BaseReceiver::onPressFamily>(EET_CONTROL_PRESS_GAINED).boundHandler(base, &locale));
    EXPECT_EQ(gLog, "press family");
}

// Handling classes with property tables, as nodes and node states are: their
// rows reach the class from the receiver's property container part.
class ReflectiveReceiver : public PropertyContainer, public IEventHandler {
    QEN_PROPERTY_TABLE(ReflectiveReceiver, PropertyContainer)

    static const EventMap& getEventMap() {
        static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&ReflectiveReceiver::onLocale>()});
        return map;
    }

    // Gives the rows the container part through which they recognise the class. UnexposedReceiver
    // leaves this out on purpose, to cover receivers that do not offer it.
    PropertyContainer* asPropertyContainer() override { return this; }
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    virtual bool onLocale(LocaleEvent*) {
        note("reflective locale");
        return true;
    }
};

// Has neither a map nor an onEvent of its own. The inherited row calls onLocale virtually and so
// lands in the override below.
class ReflectiveDerived : public ReflectiveReceiver {
    QEN_PROPERTY_TABLE(ReflectiveDerived, ReflectiveReceiver)

    bool onLocale(LocaleEvent*) override {
        note("derived locale");
        return true;
    }
};

// Shares both bases with ReflectiveReceiver but does not derive from it, so that class's row has
// to refuse it.
class ReflectiveSibling : public PropertyContainer, public IEventHandler {
    QEN_PROPERTY_TABLE(ReflectiveSibling, PropertyContainer)

    PropertyContainer* asPropertyContainer() override { return this; }
};

// Has the table but does not expose its container part to the rows.
class UnexposedReceiver : public PropertyContainer, public IEventHandler {
    QEN_PROPERTY_TABLE(UnexposedReceiver, PropertyContainer)

    static const EventMap& getEventMap() {
        static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&UnexposedReceiver::onLocale>()});
        return map;
    }

    bool onLocale(LocaleEvent*) {
        note("unexposed locale");
        return true;
    }
};

TEST_F(EventDispatch, ReflectiveRowsReachTheirClassAndTheClassesBelowItOnly) {
    ReflectiveReceiver own;
    ReflectiveDerived derived;
    ReflectiveSibling sibling;
    UnexposedReceiver unexposed;
    IEventHandler stranger;
    // The handlers are taken out of their maps so that each can be tried on receivers whose own
    // classes never listed it.
    const EventHandlerFunction row = ReflectiveReceiver::getEventMap().find(EET_NODE_LOCALE_CHANGED);
    const EventHandlerFunction unexposedRow = UnexposedReceiver::getEventMap().find(EET_NODE_LOCALE_CHANGED);
    ASSERT_NE(row, nullptr);
    struct SReachCase {
        const char* what;
        EventHandlerFunction row;
        // A reference, because a copy would keep only the IEventHandler part and lose the class
        // the row looks for.
        IEventHandler& receiver;
        const char* log;
    };
    const SReachCase cases[] = {
        {"own class", row, own, "reflective locale"},
        {"a class below, through its override", row, derived, "derived locale"},
        {"another reflective class", row, sibling, ""},
        {"a receiver without a table", row, stranger, ""},
        {"a reflective class that keeps its container part to itself", unexposedRow, unexposed, "unexposed locale"},
        {"that class's row on another receiver", unexposedRow, own, ""},
    };
    LocaleEvent locale;
    for (const SReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        // The expected answer follows from the expected log: an empty text starts with the
        // terminator, so the row must answer false, and any other text means the handler ran and
        // took the event.
        EXPECT_EQ(c.row(c.receiver, &locale), *c.log != 0);
        EXPECT_EQ(gLog, c.log);
    }
}

struct ListenerCase {
    const char* what;
    // One entry for each pre-handler, saying whether it takes the event. The position gives the
    // name, so {false, true} means that pre0 declines and pre1 takes. The post list works the same
    // way.
    std::vector<bool> pre;
    bool rowTakes;
    // When false, the test sends an UnmappedEvent, for whose id BaseReceiver has no row.
    bool mapped;
    std::vector<bool> post;
    const char* log;
    bool handled;
};

// In the case with three post-handlers the row declines, post0 declines and post1 takes, so post2
// is never asked and the log ends at post1.
const ListenerCase kListenerCases[] = {
    {"a taking pre-handler hides the event from the map and the post-handlers",
     {true},
     true,
     true,
     {true},
     "pre0",
     true},
    {"pre-handlers are offered in order", {false, true}, true, true, {}, "pre0 pre1", true},
    {"a taking row ends before the post-handlers", {false}, true, true, {true}, "pre0 base locale", true},
    {"post-handlers follow a declining row, first taker ends",
     {},
     false,
     true,
     {false, true, true},
     "base locale post0 post1",
     true},
    {"post-handlers see an event without a row", {}, true, false, {false}, "post0", false},
    {"a declining row without post-handlers", {}, false, true, {}, "base locale", false},
};

TEST_F(EventDispatch, ListenersAroundTheMap) {
    for (const ListenerCase& c : kListenerCases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        BaseReceiver receiver;
        receiver.Takes = c.rowTakes;
        // The receiver is given plain pointers. Holding each listener through a unique_ptr keeps
        // its address fixed while the vector grows, and keeps it alive until onEvent has run.
        std::vector<std::unique_ptr<Listener>> listeners;
        auto make = [&](const char* prefix, size_t i, bool takes) {
            listeners.push_back(std::make_unique<Listener>(prefix + std::to_string(i), takes));
            return listeners.back().get();
        };
        for (size_t i = 0; i < c.pre.size(); ++i)
            receiver.addPreHandler(make("pre", i, c.pre[i]));
        for (size_t i = 0; i < c.post.size(); ++i)
            receiver.addPostHandler(make("post", i, c.post[i]));

        LocaleEvent locale;
        UnmappedEvent unmapped;
        // The cast gives both branches of the conditional the common type CEvent*, as the two
        // event classes are unrelated to each other.
        EXPECT_EQ(receiver.onEvent(c.mapped ? static_cast<CEvent*>(&locale) : &unmapped), c.handled);
        EXPECT_EQ(gLog, c.log);
    }
}

TEST_F(EventDispatch, PostListIsJudgedBeforeTheRowAndReadLive) {
    BaseReceiver receiver;
    receiver.Takes = false;
    Listener late("late", true);
    receiver.ListenerToAddDuringRow = &late;
    LocaleEvent locale;
    // The list was empty when the row ran: the listener it added waits.
    EXPECT_FALSE(receiver.onEvent(&locale));
    EXPECT_EQ(gLog, "base locale");

    // A post-handler that adds another one: the walk reaches the newcomer.
    gLog.clear();
    receiver.ListenerToAddDuringRow = nullptr;
    // A fresh receiver, because the first one still has late in its post-handler list.
    BaseReceiver other;
    other.Takes = false;
    Listener first("first", false);
    Listener second("second", true);
    first.Target = &other;
    first.ToAdd = &second;
    other.addPostHandler(&first);
    // first adds second to the list that is being walked and then declines. The walk has to look
    // at the list anew at each step, since a length or iterator taken at the start would miss the
    // newcomer or go stale as the list grows.
    EXPECT_TRUE(other.onEvent(&locale));
    EXPECT_EQ(gLog, "base locale first second");
}

TEST_F(EventDispatch, RemovingAListenerTakesItsFirstOccurrence) {
    BaseReceiver receiver;
    Listener a("a", false), b("b", false);
    receiver.addPreHandler(&a);
    receiver.addPreHandler(&b);
    receiver.addPreHandler(&a);
    // Null is not stored, so the list has 3 entries. A listener may appear twice.
    receiver.addPreHandler(nullptr);
    ASSERT_EQ(receiver.getPreHandlers().size(), 3u);

    receiver.removePreHandler(&a);
    ASSERT_EQ(receiver.getPreHandlers().size(), 2u);
    // The list a, b, a loses its first a, which leaves b, a in their old order.
    EXPECT_EQ(receiver.getPreHandlers()[0], &b);
    EXPECT_EQ(receiver.getPreHandlers()[1], &a);

    Listener absent("absent", false);
    // Removing a listener that was never added leaves the list as it is.
    receiver.removePreHandler(&absent);
    EXPECT_EQ(receiver.getPreHandlers().size(), 2u);

    receiver.addPostHandler(&a);
    receiver.removePostHandler(&a);
    EXPECT_TRUE(receiver.getPostHandlers().empty());
}

TEST_F(EventDispatch, NullEventIsNotHandled) {
    BaseReceiver receiver;
    Listener pre("pre", true);
    receiver.addPreHandler(&pre);
    // pre would take the event and log its name, so false with an empty log shows that null is
    // turned away before the pre-handlers are asked.
    EXPECT_FALSE(receiver.onEvent(nullptr));
    EXPECT_EQ(gLog, "");
}

} // namespace
