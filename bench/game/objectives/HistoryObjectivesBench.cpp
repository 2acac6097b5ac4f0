// The history objectives' counting, which a running group repeats at every
// update: six objectives with building-type and place lists over a level
// history of 50 to 800 records, against the same counting over a
// std::vector with std::unordered_set filters. Both must give the same sum
// of the objectives' current values. Reported in microseconds per pass.

#include "BenchSupport.h"

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "game/level/GGameLevelScene.h"
#include "game/objectives/GTypedObjectives.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

// Objective k asks for types k and (k + 2) % 6 of this list, so k = 5 wraps round to Farm and
// Mill.
const char* const kTypes[] = {"House", "Mill", "Bakery", "Tower", "Well", "Farm"};
const char* const kPlaces[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};

// One objective's conditions for the std side, held as numeric ids. An empty set puts no condition
// on its field, and Amount chooses the sum of the matching records' amounts over their number.
struct SFilter {
    s32 Action = 0;
    std::unordered_set<u32> Types;
    std::unordered_set<u32> Places;
    bool Amount = false;
};

core::refptr<IXMLReader> readerOver(std::string text) {
    core::refptr<CMemoryFile> file(new CMemoryFile(text.data(), static_cast<s64>(text.size()), L"bench.xml", false));
    return core::refptr<IXMLReader>(new CXMLReader(file.get()));
}

struct SBench {
    // Fills the level first, then builds each objective with its filter, and copies the history
    // last, so that both sides count over the same records.
    explicit SBench(s32 records) : Level(new GGameLevelScene()) {
        for (s32 i = 0; i < records; ++i) {
            GHistoryRecord record;
            record.Action = i % 4;
            record.BuildingType = SNameId(kTypes[i % 6]);
            // Since 7 and 8 share no factor, eight records in a row visit all eight places. Record
            // 9, for example, gets action 1, Tower, P8 and amount 9.
            record.Place = SNameId(kPlaces[(i * 7) % 8]);
            record.Amount = i % 13;
            Level->addHistoryRecord(record);
        }
        for (int k = 0; k < 6; ++k) {
            const std::string types = std::string(kTypes[k]) + ";" + kTypes[(k + 2) % 6];
            // Odd objectives have an empty place list, which admits every place; even ones take
            // two neighbours, up to P5 and P6 for k = 4.
            const std::string places = k % 2 ? std::string() : std::string(kPlaces[k]) + ";" + kPlaces[k + 1];
            const bool amount = k % 3 == 0;
            const char* action = k % 2 ? "Build" : "Repair";
            // The target of 100000 is out of reach: 800 records of at most 12 each come to no more
            // than 9,600.
            core::refptr<IXMLReader> reader =
                readerOver(std::string("<Objective Action='") + action + "' BuildingTypes='" + types +
                           "' PlaceNames='" + places + "' " + (amount ? "Amount='100000'" : "Value='100000'") + "/>");
            reader->read();
            core::refptr<GTypedHistoryActionsCountLevelObjective> objective(
                new GTypedHistoryActionsCountLevelObjective());
            objective->readXml(*reader);
            objective->setLevel(Level.get());
            Objectives.push_back(objective);

            SFilter filter;
            // Action and ids are read back from the parsed objective, so the filter compares the
            // same numbers that the objective took from its XML.
            filter.Action = objective->getAction();
            for (SNameId id : objective->getBuildingTypes())
                filter.Types.insert(id.getId());
            for (SNameId id : objective->getPlaceNames())
                filter.Places.insert(id.getId());
            filter.Amount = amount;
            Filters.push_back(filter);
        }
        for (const GHistoryRecord& record : Level->getHistory())
            History.push_back(record);
    }

    s64 ours() const {
        s64 sum = 0;
        for (const auto& objective : Objectives)
            sum += objective->getCurrentValue();
        return sum;
    }

    // A record with another action is dropped before any set lookup. Both totals are kept until
    // the end: two matches with amounts 3 and 12 add 15 under Amount and 2 otherwise.
    s64 theirs() const {
        s64 sum = 0;
        for (const SFilter& filter : Filters) {
            s64 count = 0;
            s64 amount = 0;
            for (const GHistoryRecord& record : History) {
                if (record.Action != filter.Action)
                    continue;
                if (!filter.Types.empty() && !filter.Types.count(record.BuildingType.getId()))
                    continue;
                if (!filter.Places.empty() && !filter.Places.count(record.Place.getId()))
                    continue;
                ++count;
                amount += record.Amount;
            }
            sum += filter.Amount ? amount : count;
        }
        return sum;
    }

    core::refptr<GGameLevelScene> Level;
    std::vector<core::refptr<GTypedHistoryActionsCountLevelObjective>> Objectives;
    std::vector<SFilter> Filters;
    std::vector<GHistoryRecord> History;
};

void BM_HistoryObjectivesPass(benchmark::State& state) {
    // Built once, outside the timed loop, and const, so each pass repeats the same counting; the
    // argument is the number of history records.
    const SBench bench(static_cast<s32>(state.range(0)));
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return bench.ours(); }, [&] { return bench.theirs(); });
    timer.report(state, bench::kMicrosecondsAgainstStd);
}
BENCHMARK(BM_HistoryObjectivesPass)->Arg(50)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
