/*
 * Checks how names turn into numeric ids and back, first on the process-wide registry, then
 * through the SNameId value type and the list parser that yields such ids. The tests share that
 * one registry, so expected ids are worked out from a count that has to be read before the names
 * under test are interned. Numbering starts at 1, while the empty name sits at 0xFFFFFFFF and adds
 * nothing to the count.
 */
#include "core/containers/CNameRegistry.h"
#include "core/containers/SNameId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qen::CNameRegistry;
using qen::SNameId;
using qen::u32;
using qen::core::stringc;

namespace {

// The registry lives for the whole test run and other tests intern names too,
// so every test makes names no one else uses and checks ids relative to the
// count it finds.
stringc uniqueName(const char* stem) {
    // The serial rises with every call, so two calls with the same stem still give different
    // names.
    static int serial = 0;
    return stringc((std::string("NameRegistryTest.") + stem + "." + std::to_string(++serial)).c_str());
}

TEST(NameRegistry, NewNamesGetTheNextIdsInOrderAndKeepThem) {
    CNameRegistry& registry = CNameRegistry::instance();
    const stringc first = uniqueName("first");
    const stringc second = uniqueName("second");
    // Has to be read before the first getId. With 10 names present, first gets 11 and second 12;
    // asking for first again gives 11 and the count stays at 12.
    const u32 before = registry.getCount();

    EXPECT_EQ(registry.getId(first), before + 1);
    EXPECT_EQ(registry.getId(second), before + 2);
    EXPECT_EQ(registry.getId(first), before + 1);
    EXPECT_EQ(registry.getCount(), before + 2);

    EXPECT_EQ(registry.getName(before + 1), first);
    EXPECT_EQ(registry.getName(before + 2), second);
}

TEST(NameRegistry, EmptyNameHasItsOwnIdOutsideTheCount) {
    CNameRegistry& registry = CNameRegistry::instance();
    const u32 before = registry.getCount();
    EXPECT_EQ(registry.getId(stringc()), CNameRegistry::EmptyNameId);
    // The number is spelled out here, so a changed EmptyNameId constant would fail this line even
    // though the one above still passed.
    EXPECT_EQ(registry.getId(stringc("")), 0xFFFFFFFFu);
    EXPECT_EQ(registry.getCount(), before);
    EXPECT_TRUE(registry.getName(CNameRegistry::EmptyNameId).empty());
}

TEST(NameRegistry, UnknownIdsGiveTheEmptyName) {
    CNameRegistry& registry = CNameRegistry::instance();
    // With n names the ids in use run from 1 to n. The probes are 0 below that range, n + 1 just
    // above it, one far above, and the last value before the empty name's id.
    for (u32 id : {0u, registry.getCount() + 1, registry.getCount() + 1000, 0xFFFFFFFEu})
        EXPECT_TRUE(registry.getName(id).empty()) << "id " << id;
}

TEST(NameRegistry, NamesAreCaseSensitive) {
    const stringc lower = uniqueName("case");
    stringc upper = lower;
    // Index 0 is the 'N' of the common prefix, so the two names differ only in the case of one
    // letter.
    upper[0] = 'n';
    const SNameId a(lower);
    const SNameId b(upper);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.getName(), lower);
    EXPECT_EQ(b.getName(), upper);
}

TEST(NameRegistry, NamesWithSharedPrefixesStayApart) {
    // Longer names than the string's inline buffer, differing late and by
    // length, go through the word-wise compare of the name order.
    const stringc stem = uniqueName("a_rather_long_property_name");
    // The stem is a full prefix of this name, so only the length tells them apart.
    const stringc longer = stem + "X";
    const SNameId a(stem);
    const SNameId b(longer);
    EXPECT_NE(a, b);
    // Looked up again once both are stored: each text must find its own entry and not its
    // neighbour in the order.
    EXPECT_EQ(SNameId(stem), a);
    EXPECT_EQ(SNameId(longer), b);
    EXPECT_EQ(b.getName(), longer);
}

TEST(NameId, BuildsThroughTheRegistry) {
    const stringc name = uniqueName("id");
    const SNameId fromString(name);
    const SNameId fromText(name.c_str());
    EXPECT_EQ(fromString, fromText);
    EXPECT_EQ(fromString.getId(), CNameRegistry::instance().getId(name));
    EXPECT_EQ(fromString.getName(), name);
    EXPECT_FALSE(fromString.isEmpty());
}

TEST(NameId, DefaultNullAndEmptyTextAreTheEmptyName) {
    const SNameId byDefault;
    const SNameId fromNull(static_cast<const char*>(nullptr));
    const SNameId fromEmpty("");
    for (const SNameId& id : {byDefault, fromNull, fromEmpty}) {
        EXPECT_EQ(id.getId(), CNameRegistry::EmptyNameId);
        EXPECT_TRUE(id.isEmpty());
        EXPECT_TRUE(id.getName().empty());
    }
}

TEST(NameId, OrdersByIdSoItServesAsMapKey) {
    const SNameId a(uniqueName("key"));
    const SNameId b(uniqueName("key"));
    // a is interned first and so holds the smaller id. The order follows interning, not spelling.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);

    qen::core::map<SNameId, int> values;
    values.insert(b, 2);
    values.insert(a, 1);
    // The key rebuilt from a's text equals a, so this insert meets an existing entry: the size
    // stays 2 and the value stays 1 instead of becoming 99.
    values.insert(SNameId(a.getName()), 99);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.findOrEmpty(a), 1);
    EXPECT_EQ(values.findOrEmpty(b), 2);
}

TEST(NameId, LiteralMacroInternsOnceAndMatchesTheName) {
    // Interned before the count is read, so the macro meets a known name and the count must hold
    // still through the loop.
    const SNameId direct("NameRegistryTest.literal");
    const u32 countAfterFirst = CNameRegistry::instance().getCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QEN_NAME_ID("NameRegistryTest.literal"), direct);
    EXPECT_EQ(CNameRegistry::instance().getCount(), countAfterFirst);
    EXPECT_EQ(QEN_NAME_ID("NameRegistryTest.literal").getName(), stringc("NameRegistryTest.literal"));
}

struct ListCase {
    const char* text;
    bool skipEmpty;
    std::vector<const char*> expected; // "" stands for the empty name
};

TEST(NameIdList, SplitsTrimsAndInterns) {
    // The text is split at ';', each piece is trimmed, and only then are blank pieces dropped if
    // skipEmpty is set. " ; \t;" has three blank pieces, which give three empty names or no entry
    // at all. Blanks inside a piece stay, as in "in ner".
    const std::vector<ListCase> cases = {
        {"x;;y", true, {"x", "y"}},
        {"x;;y", false, {"x", "", "y"}},
        {"a; b ;c", false, {"a", "b", "c"}},
        {"a; b ;c", true, {"a", "b", "c"}},
        {" \t\r\nsingle\n ", false, {"single"}},
        {"a;b;", false, {"a", "b", ""}},
        {"a;b;", true, {"a", "b"}},
        {";a", false, {"", "a"}},
        {"", false, {""}},
        {"", true, {}},
        {" ; \t;", false, {"", "", ""}},
        {" ; \t;", true, {}},
        {"in ner;x", false, {"in ner", "x"}},
        {"Same;same", false, {"Same", "same"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" skipEmpty=" + (c.skipEmpty ? "1" : "0"));
        const qen::core::array<SNameId> ids = qen::parseNameIdList(stringc(c.text), c.skipEmpty);
        // Ends the test on a wrong count, because the loop below indexes expected with positions
        // taken from ids.
        ASSERT_EQ(ids.size(), c.expected.size());
        for (u32 i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(ids[i], SNameId(c.expected[i])) << "piece " << i;
            EXPECT_EQ(ids[i].getName(), stringc(c.expected[i])) << "piece " << i;
        }
    }
}

TEST(NameIdList, EmptyPieceIsTheEmptyNameId) {
    const qen::core::array<SNameId> ids = qen::parseNameIdList(stringc("p;;q"), false);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1].getId(), 0xFFFFFFFFu);
}

} // namespace
