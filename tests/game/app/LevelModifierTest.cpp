/*
 * Feeds XML fragments and run-time requests to the level modifier code and checks the numbers and
 * switches that come out. A fragment becomes a GLevelModifierList; recomputeLevelModifiers then
 * applies the requests, the building lists and an optional stage-end list, in that order, to one
 * SLevelModifierValues. The helpers build the lists and begin each recompute with freshly
 * constructed values, so no result leaks from one call into the next. The tests move from single
 * modifiers and reading, through missing and extreme values, to how several sources combine.
 */
#include "game/app/GLevelModifier.h"

#include "ConfigTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace qen;

namespace {

// The single read() puts the reader on the LevelModifiers element before readXml takes over. The
// caller has to hold the returned refptr while it uses raw pointers to the list, as the building
// arrays below do.
core::refptr<GLevelModifierList> readList(const std::string& body) {
    core::refptr<GLevelModifierList> list(new GLevelModifierList());
    core::refptr<IXMLReader> reader = test::xmlReader("<LevelModifiers>" + body + "</LevelModifiers>");
    reader->read();
    list->readXml(*reader);
    return list;
}

core::refptr<GLevelModifierList> listOf(const char* type, const char* value) {
    return readList(std::string("<Modifier Type='") + type + "' Value='" + value + "'/>");
}

// The worker count a work action needs under an offset: the offset rounded
// half up comes off, and at least one worker stays.
s32 workersNeeded(s32 workers, f32 offset) {
    // An offset of 2.5 gives floor(3.0) = 3, so 5 workers become 2, while 3 workers would become 0
    // and are held at 1. A negative offset adds workers: -1.5 gives floor(-1.0) = -1, one worker
    // more.
    const s32 needed = workers - static_cast<s32>(std::floor(offset + 0.5f));
    return needed > 0 ? needed : 1;
}

// The values are constructed here on each call, so the result depends on the arguments alone.
// Leaving endStage out passes null, which stands for a level without stage-end modifiers.
SLevelModifierValues recompute(const GLevelModifierRequests& requests,
                               const core::array<const GLevelModifierList*>& buildings,
                               const core::array<core::refptr<GLevelModifier>>* endStage = nullptr) {
    SLevelModifierValues values;
    recomputeLevelModifiers(values, requests, buildings, endStage);
    return values;
}

// Each row names a type and points at the one field it may change. Exactly one of the two member
// pointers is set, and the loops tell switches from numbers by testing flag for null.
TEST(LevelModifier, EveryKindChangesItsOwnField) {
    const struct {
        const wchar_t* type;
        f32 SLevelModifierValues::*factor;
        bool SLevelModifierValues::*flag;
    } cases[] = {
        {L"MaterialDeliveryTimeM", &SLevelModifierValues::MaterialDeliveryTimeM, nullptr},
        {L"WorkerDeliveryTimeM", &SLevelModifierValues::WorkerDeliveryTimeM, nullptr},
        {L"GoldDeliveryTimeM", &SLevelModifierValues::GoldDeliveryTimeM, nullptr},
        {L"MaterialPriceM", &SLevelModifierValues::MaterialPriceM, nullptr},
        {L"WorkerPriceM", &SLevelModifierValues::WorkerPriceM, nullptr},
        {L"GoldM", &SLevelModifierValues::GoldM, nullptr},
        {L"WorkersCostA", &SLevelModifierValues::WorkersCostA, nullptr},
        {L"BuildTimeM", &SLevelModifierValues::BuildTimeM, nullptr},
        {L"OnRoadTimeM", &SLevelModifierValues::OnRoadTimeM, nullptr},
        {L"GuestsCountM", &SLevelModifierValues::GuestsCountM, nullptr},
        {L"RandomResourceAppearTimeM", &SLevelModifierValues::RandomResourceAppearTimeM, nullptr},
        {L"ActiveFeatureRechargingTimeM", &SLevelModifierValues::ActiveFeatureRechargingTimeM, nullptr},
        {L"CanReceiveMoneyLetters", nullptr, &SLevelModifierValues::CanReceiveMoneyLetters},
        {L"CanBuildingsBroke", nullptr, &SLevelModifierValues::CanBuildingsBroke},
        {L"CanBuildingsFire", nullptr, &SLevelModifierValues::CanBuildingsFire},
        {L"CanAutoPickUpM", nullptr, &SLevelModifierValues::CanAutoPickUpM},
    };
    // Untouched values serve as the reference: whatever a modifier must leave alone is compared
    // with these.
    const SLevelModifierValues reset;
    for (const auto& row : cases) {
        const std::string type = core::stringc(core::stringw(row.type)).c_str();
        core::refptr<GLevelModifier> modifier(GLevelModifier::create(row.type));
        ASSERT_TRUE(modifier) << type;
        EXPECT_EQ(type, modifier->getTypeName());
        // The switch goes to the opposite of its reset value, the number
        // field to 3 (times 1 or plus 0).
        SLevelModifierValues values;
        // A switch takes its state from a number, 0 for off and 1 for on. CanBuildingsFire resets
        // to true, so it is given 0; CanReceiveMoneyLetters resets to false, so it is given 1.
        // Setting the reset state again would prove nothing.
        if (row.flag)
            modifier->setValue(reset.*row.flag ? 0.f : 1.f);
        else
            modifier->setValue(3.f);
        modifier->apply(values);
        // All the fields are compared after each single apply, so a modifier wired to the wrong
        // field fails twice: its own field kept the reset value and another one moved. Comparing
        // the type pointers is enough, since both sides come from the same table.
        for (const auto& other : cases) {
            const bool changed = other.type == row.type;
            if (other.flag)
                EXPECT_EQ(values.*other.flag, changed ? !(reset.*other.flag) : reset.*other.flag) << type;
            else
                EXPECT_FLOAT_EQ(values.*other.factor, changed ? 3.f : reset.*other.factor) << type;
        }
    }
    // An unknown name yields null, so callers have to test the result before they use it.
    EXPECT_FALSE(GLevelModifier::create(L"buildTimeM")) << "type names are case-sensitive";
    EXPECT_FALSE(GLevelModifier::create(L""));
}

TEST(LevelModifier, ListsReadTheirModifiersInOrder) {
    test::LogRecorder log;
    // Two of the Modifier elements survive. The one nested in Note counts, so reading goes by
    // element name at any depth here; the miscased type and the Modifier without a Type are
    // dropped, and Other is passed over although its Type is a known one.
    core::refptr<GLevelModifierList> list =
        readList("<Modifier Type='BuildTimeM' Value='0.5'/><Note><Modifier Type='GoldM' Value='2'/></Note>"
                 "<Modifier Type='buildTimeM' Value='9'/><Modifier Value='9'/><Other Type='GoldM'/>");
    ASSERT_EQ(list->Modifiers.size(), 2u);
    EXPECT_STREQ(list->Modifiers[0]->getTypeName(), "BuildTimeM");
    EXPECT_STREQ(list->Modifiers[1]->getTypeName(), "GoldM");
    EXPECT_TRUE(log.has("buildTimeM")) << log.all();

    // The same list object is filled again. Had the second read appended, it would hold three
    // modifiers and the old BuildTimeM would still take effect.
    core::refptr<IXMLReader> reader = test::xmlReader("<LevelModifiers><Modifier Type='GoldM' Value='2'/>"
                                                      "</LevelModifiers>");
    reader->read();
    list->readXml(*reader);
    EXPECT_EQ(list->Modifiers.size(), 1u) << "reading again drops what was held";
}

// What a missing Value becomes depends on the kind: 1 for a factor and 0 for an offset, both of
// which change nothing, but 0 for a switch, which turns it off. A factor below 0 is raised to 0,
// whereas an offset may be negative. A written 0 is accepted without a warning.
TEST(LevelModifier, MissingAndNegativeValuesLeaveTheClocksRunning) {
    const struct {
        const char* element;
        f32 value;
        bool logged;
    } cases[] = {
        {"<Modifier Type='BuildTimeM'/>", 1.f, true},
        {"<Modifier Type='BuildTimeM' Value='0'/>", 0.f, false},
        {"<Modifier Type='BuildTimeM' Value='-2'/>", 0.f, true},
        {"<Modifier Type='WorkersCostA'/>", 0.f, true},
        {"<Modifier Type='WorkersCostA' Value='-1.5'/>", -1.5f, false},
        {"<Modifier Type='CanBuildingsFire'/>", 0.f, true},
    };
    for (const auto& row : cases) {
        // Each row gets its own recorder, so the count below covers that row's warnings only.
        test::LogRecorder log;
        core::refptr<GLevelModifierList> list = readList(row.element);
        ASSERT_EQ(list->Modifiers.size(), 1u) << row.element;
        EXPECT_FLOAT_EQ(list->Modifiers[0]->getValue(), row.value) << row.element;
        EXPECT_EQ(log.count(ELL_WARNING, "Level modifier"), row.logged ? 1u : 0u) << row.element << "\n" << log.all();
    }
    // A request's value goes through the same check.
    test::LogRecorder log;
    // OnRoadTimeM is a factor, so the request succeeds but holds 0 instead of -0.5, with its type
    // named in the log.
    GLevelModifierRequests requests;
    ASSERT_TRUE(requests.request(L"OnRoadTimeM", -0.5f));
    EXPECT_FLOAT_EQ(requests.getModifiers()[0]->getValue(), 0.f);
    EXPECT_TRUE(log.has("OnRoadTimeM"));
}

// Every factor and offset of a recompute, to see that none is NaN or infinite.
std::vector<f32> numbersOf(const SLevelModifierValues& v) {
    // The switches are left out, as a bool cannot be NaN. A number field added to
    // SLevelModifierValues has to be added here too, or the finiteness test will not look at it.
    return {v.MaterialDeliveryTimeM,
            v.WorkerDeliveryTimeM,
            v.GoldDeliveryTimeM,
            v.MaterialPriceM,
            v.WorkerPriceM,
            v.GoldM,
            v.WorkersCostA,
            v.BuildTimeM,
            v.OnRoadTimeM,
            v.GuestsCountM,
            v.RandomResourceAppearTimeM,
            v.ActiveFeatureRechargingTimeM};
}

// "1e39" reads as infinity; infinity times 0 or plus minus infinity is NaN,
// and a NaN or infinite time turned into an integer is undefined. Values are
// clamped to a finite range when set, and so is what they make.
TEST(LevelModifier, RecomputeStaysFiniteWhateverTheValues) {
    const f32 inf = std::numeric_limits<f32>::infinity();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // BuildTimeM and WorkersCostA are the two results checked by value; a row that does not touch
    // one of them expects its reset value, 1 or 0. The other numbers are only checked for being
    // finite. A NaN offset is expected to end as 0, and minus infinity as -MaxMagnitude.
    const struct {
        const char* what;
        std::string buildings;
        std::vector<std::pair<const wchar_t*, f32>> requests;
        f32 buildTime;
        f32 workersCost;
    } cases[] = {
        {"huge factor from a file",
         "<Modifier Type='BuildTimeM' Value='1e39'/>",
         {},
         GLevelModifier::MaxMagnitude,
         0.f},
        {"huge negative factor", "<Modifier Type='BuildTimeM' Value='-1e39'/>", {}, 0.f, 0.f},
        {"infinite factor times 0", "<Modifier Type='BuildTimeM' Value='1e39'/>", {{L"BuildTimeM", 0.f}}, 0.f, 0.f},
        {"factors whose product overflows",
         "<Modifier Type='BuildTimeM' Value='1e6'/><Modifier Type='BuildTimeM' Value='1e6'/>"
         "<Modifier Type='BuildTimeM' Value='1e6'/>",
         {},
         GLevelModifier::MaxMagnitude,
         0.f},
        {"offsets of both infinities",
         "<Modifier Type='WorkersCostA' Value='1e39'/><Modifier Type='WorkersCostA' Value='-1e39'/>",
         {},
         1.f,
         0.f},
        {"offsets that overflow",
         "<Modifier Type='WorkersCostA' Value='1e38'/><Modifier Type='WorkersCostA' Value='1e38'/>",
         {},
         1.f,
         GLevelModifier::MaxMagnitude},
        {"requested infinity and NaN",
         "",
         {{L"GoldM", inf}, {L"WorkersCostA", -inf}, {L"OnRoadTimeM", nan}, {L"GuestsCountM", inf}},
         1.f,
         -GLevelModifier::MaxMagnitude},
        {"NaN offset", "", {{L"WorkersCostA", nan}}, 1.f, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        core::refptr<GLevelModifierList> list = readList(c.buildings);
        GLevelModifierRequests requests;
        for (const auto& request : c.requests)
            requests.request(request.first, request.second);
        // The list goes in twice as a building and once more as the stage end, so each modifier in
        // it is applied three times. Three factors of 1e6 thus multiply to 1e54 and two offsets of
        // 1e38 add up to 6e38, both beyond the largest f32 of about 3.4e38. Clamping single values
        // would not be enough; the running result has to be clamped as well.
        core::array<const GLevelModifierList*> buildings;
        buildings.push_back(list.get());
        buildings.push_back(list.get());
        const SLevelModifierValues values = recompute(requests, buildings, &list->Modifiers);
        // Only the values written as e39 overflow while being parsed, so a log entry is demanded
        // for those rows alone.
        if (c.buildings.find("e39") != std::string::npos)
            EXPECT_TRUE(log.has("Level modifier")) << log.all();
        for (const f32 number : numbersOf(values))
            EXPECT_TRUE(std::isfinite(number)) << number;
        EXPECT_FLOAT_EQ(values.BuildTimeM, c.buildTime);
        EXPECT_FLOAT_EQ(values.WorkersCostA, c.workersCost);
        // The stored values are checked besides the results, because a product with 0 could hide
        // an infinite factor that was never clamped.
        for (const auto& modifier : list->Modifiers)
            EXPECT_TRUE(std::isfinite(modifier->getValue()));
        for (const auto& modifier : requests.getModifiers())
            EXPECT_TRUE(std::isfinite(modifier->getValue()));
    }
}

// Two lists of 0.5 give 0.5 * 0.5 = 0.25, and a request of 2 brings that to 0.5. The array keeps
// raw pointers, so the refptrs have to outlive the recomputes.
TEST(LevelModifier, FactorsMultiplyAndOffsetsAdd) {
    core::refptr<GLevelModifierList> mill = listOf("BuildTimeM", "0.5");
    core::refptr<GLevelModifierList> bakery = listOf("BuildTimeM", "0.5");
    GLevelModifierRequests requests;
    core::array<const GLevelModifierList*> buildings;
    buildings.push_back(mill.get());
    buildings.push_back(bakery.get());
    EXPECT_FLOAT_EQ(recompute(requests, buildings).BuildTimeM, 0.25f);
    ASSERT_TRUE(requests.request(L"BuildTimeM", 2.f));
    EXPECT_FLOAT_EQ(recompute(requests, buildings).BuildTimeM, 0.5f);

    // Both offsets sit in one list and add up to 1 + 1.5 = 2.5, which rounds to 3 workers off. A
    // camp of 5 keeps 2, and one of 3 is held at the minimum of 1.
    core::refptr<GLevelModifierList> costs =
        readList("<Modifier Type='WorkersCostA' Value='1'/><Modifier Type='WorkersCostA' Value='1.5'/>");
    core::array<const GLevelModifierList*> camp;
    camp.push_back(costs.get());
    const f32 offset = recompute(GLevelModifierRequests(), camp).WorkersCostA;
    EXPECT_FLOAT_EQ(offset, 2.5f);
    EXPECT_EQ(workersNeeded(5, offset), 2);
    EXPECT_EQ(workersNeeded(3, offset), 1);
}

// A switch is overwritten, not combined, so whichever source is applied last decides it. The steps
// add one source at a time to show who overrides whom.
TEST(LevelModifier, RequestsThenBuildingsThenTheStageEndDecideSwitches) {
    GLevelModifierRequests requests;
    ASSERT_TRUE(requests.request(L"CanBuildingsFire", 0.f));
    ASSERT_TRUE(requests.request(L"CanBuildingsBroke", 0.f));
    ASSERT_TRUE(requests.request(L"CanReceiveMoneyLetters", 1.f));
    // The miscased name is refused and stores nothing. Of the five calls four are accepted, but
    // two share a type, which leaves three modifiers.
    EXPECT_FALSE(requests.request(L"canBuildingsFire", 1.f));
    ASSERT_TRUE(requests.request(L"CanBuildingsBroke", 1.f)) << "a second request of a type replaces its value";
    EXPECT_EQ(requests.getModifiers().size(), 3u);

    core::array<const GLevelModifierList*> none;
    SLevelModifierValues values = recompute(requests, none);
    EXPECT_FALSE(values.CanBuildingsFire);
    EXPECT_TRUE(values.CanBuildingsBroke);
    EXPECT_TRUE(values.CanReceiveMoneyLetters);

    // The request still says 0, yet the building's 1 is applied after it and wins.
    core::refptr<GLevelModifierList> standing = listOf("CanBuildingsFire", "1");
    core::array<const GLevelModifierList*> buildings;
    buildings.push_back(standing.get());
    EXPECT_TRUE(recompute(requests, buildings).CanBuildingsFire) << "buildings are applied after requests";

    // The stage end turns the switch off again although the building list still says 1.
    core::array<core::refptr<GLevelModifier>> endStage;
    endStage.push_back(core::refptr<GLevelModifier>(GLevelModifier::create(L"CanBuildingsFire")));
    endStage[0]->setValue(0.f);
    EXPECT_FALSE(recompute(requests, buildings, &endStage).CanBuildingsFire) << "the stage end comes last";

    // Every recomputation starts from the reset values.
    EXPECT_FALSE(recompute(GLevelModifierRequests(), none).CanReceiveMoneyLetters);
    EXPECT_TRUE(recompute(GLevelModifierRequests(), none).CanBuildingsFire);
}

} // namespace
