// Applying a node's saved properties as a scene file hands them over: a
// sprite whose entry holds five of its twenty-three rows (a name, a
// position, a tint, a flip and a blend type). Ours matches each entry to its
// row in one pass over the entries and applies the matched rows in their
// order; the counterpart is the lookup it replaced, which asked the set for
// every key the node reads (the fifteen the node keeps by hand, then each
// sprite row, a present row a second time for its value). Both read the
// same set into their own 1,000 sprites each iteration, which must end with
// the same saved attributes. Reports the median time per node of each and
// their ratio (ours / lookups).

#include "BenchSupport.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "core/refptr.h"
#include "nodes/SpriteNode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

constexpr u32 kNodeCount = 1000;
constexpr bench::SPairCounters kAgainstLookups{"one_pass_ns", "lookups_ns", 1e9};

// The keys the node reads by hand, in its reading order: its rows, and the
// layout, which has none.
const c8* const kNodeKeys[] = {"Name",
                               "Visible",
                               "Position",
                               "Rotation",
                               "Scale",
                               "Bounds",
                               "PivotPoint",
                               "Skew",
                               "TintColor",
                               "NodeLayout",
                               "DefaultState",
                               "CanBeHit",
                               "BubbleAnimStateEvents",
                               "ChildrenClipped"};

core::refptr<CProperties> spriteEntry() {
    core::refptr<CProperties> in(new CProperties());
    in->setString("Name", "coin");
    in->setVector3d("Position", core::vector3df(120.f, 48.f, 2.f));
    in->setColor("TintColor", core::color(0xC0FFE080u));
    in->setBool("FlipX", true);
    in->setInt("BlendType", 1);
    return in;
}

// What the replaced reading did: a lookup for every key the node keeps, then
// for every sprite row, a present one looked up again for its value.
// The node's own keys went straight to its fields: here each key's row
// index is found beforehand, so that only the lookups in the set are timed.
struct SNodeKey {
    core::stringc name;
    s32 row;
};

void readByLookups(SpriteNode& node, const CProperties& in, const std::vector<SNodeKey>& nodeKeys) {
    for (const SNodeKey& key : nodeKeys) {
        const s32 index = in.indexOf(key.name);
        if (index >= 0) {
            core::refptr<IPropertyData> value;
            value.share(in.getValue(static_cast<u32>(index)));
            node.setPropertyAt(key.row, value);
        }
    }
    const PropertyTable& table = node.getPropertyTable();
    for (u32 row = BaseNode::staticPropertyTable().size(); row < table.size(); ++row) {
        if (in.indexOf(table[row].name) >= 0)
            table[row].setter(node, in.get(table[row].name));
    }
}

std::string savedText(const BaseNode& node) {
    core::refptr<CProperties> out(new CProperties());
    node.writeProperties(*out);
    std::string text;
    for (u32 i = 0; i < out->getCount(); ++i)
        text += std::string(out->getName(i).c_str()) + "=" + propertyValueToString(out->getValue(i)).c_str() + ";";
    return text;
}

std::vector<core::refptr<SpriteNode>> makeSprites() {
    std::vector<core::refptr<SpriteNode>> sprites;
    for (u32 i = 0; i < kNodeCount; ++i)
        sprites.emplace_back(new SpriteNode());
    return sprites;
}

void BM_ReadSpriteProperties(benchmark::State& state) {
    const core::refptr<CProperties> in = spriteEntry();
    std::vector<SNodeKey> nodeKeys;
    for (const c8* key : kNodeKeys)
        nodeKeys.push_back({core::stringc(key), findPropertyIndex(BaseNode::staticPropertyTable(), key)});
    std::vector<core::refptr<SpriteNode>> ours = makeSprites();
    std::vector<core::refptr<SpriteNode>> theirs = makeSprites();

    bench::PairTimer timer(bench::PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                for (const core::refptr<SpriteNode>& sprite : ours)
                    sprite->readProperties(*in);
            },
            [&] {
                for (const core::refptr<SpriteNode>& sprite : theirs)
                    readByLookups(*sprite, *in, nodeKeys);
            });
    }
    const std::string expected = savedText(*theirs.front());
    timer.check(state,
                expected.find("FlipX=true") != std::string::npos && savedText(*ours.front()) == expected &&
                    savedText(*ours.back()) == savedText(*theirs.back()),
                "the sprites read different attributes");
    timer.report(state, kAgainstLookups, kNodeCount);
}
BENCHMARK(BM_ReadSpriteProperties)->UseManualTime();

} // namespace
