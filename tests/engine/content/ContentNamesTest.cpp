/*
 * Checks the registry that turns wide names into numeric ids and back, and the content keys, type
 * codes and base content that build on it. A name is interned to get its id, the key keeps that
 * id, and getName leads back to the text. Since one registry serves the whole run, the tests work
 * with fresh names and with ids relative to the current count.
 */
#include "content/CWideNameRegistry.h"
#include "content/ContentTypes.h"
#include "content/IContent.h"
#include "content/SContentKey.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;
using qen::core::stringw;

namespace {

// The registry lives for the whole run and other tests intern names too, so
// tests use names nobody else makes and check ids against the count they find.
stringw uniqueName(const wchar_t* stem) {
    // Shared by all calls, so even a repeated stem gives a new name, such as "a.1" and later "a.2"
    // behind the common prefix.
    static int serial = 0;
    return stringw((std::wstring(L"ContentNamesTest/") + stem + L"." + std::to_wstring(++serial)).c_str());
}

TEST(WideNameRegistry, EmptyNameIsMinusOneAndTakesNoPlaceInTheCount) {
    CWideNameRegistry* registry = CWideNameRegistry::getInstance();
    const s32 before = registry->getCount();
    EXPECT_EQ(registry->intern(stringw()), -1);
    EXPECT_EQ(registry->intern(stringw(L"")), -1);
    EXPECT_EQ(registry->getCount(), before);
    EXPECT_TRUE(registry->getName(-1).empty());
}

TEST(WideNameRegistry, NewNamesTakeTheNextIdsAndKeepThem) {
    CWideNameRegistry* registry = CWideNameRegistry::getInstance();
    const stringw a = uniqueName(L"a");
    const stringw b = uniqueName(L"b");
    // Ids start at 1 and the empty name is not counted, so the count is also the last id given
    // out. With 7 names present, the next two get 8 and 9, and asking for the first again still
    // gives 8.
    const s32 before = registry->getCount();

    EXPECT_EQ(registry->intern(a), before + 1);
    EXPECT_EQ(registry->intern(b), before + 2);
    EXPECT_EQ(registry->intern(a), before + 1);
    EXPECT_EQ(registry->getCount(), before + 2);
    EXPECT_EQ(registry->getName(before + 2), b);
}

TEST(WideNameRegistry, IdsRunFromOneWithoutGaps) {
    CWideNameRegistry* registry = CWideNameRegistry::getInstance();
    // Makes sure there is at least one name to walk over when this test runs alone.
    registry->intern(uniqueName(L"first"));
    ASSERT_GE(registry->getCount(), 1);
    for (s32 id = 1; id <= registry->getCount(); ++id) {
        ASSERT_FALSE(registry->getName(id).empty()) << id;
        // Interning a known name adds nothing, so the loop's upper bound does not move while it
        // runs.
        EXPECT_EQ(registry->intern(registry->getName(id)), id);
    }
}

TEST(WideNameRegistry, UnknownIdsGiveTheSharedEmptyName) {
    CWideNameRegistry* registry = CWideNameRegistry::getInstance();
    // Takes ids on both sides of the valid range: 0, the one below the empty name's -1, the first
    // unused one and the largest s32.
    for (s32 id : {0, -2, registry->getCount() + 1, 0x7fffffff}) {
        EXPECT_TRUE(registry->getName(id).empty()) << id;
        // Compares addresses because getName returns a reference, which must point at a lasting
        // object even for an unknown id.
        EXPECT_EQ(&registry->getName(id), &stringw::emptyString()) << id;
    }
}

TEST(WideNameRegistry, NamesCompareWithLetterCase) {
    CWideNameRegistry* registry = CWideNameRegistry::getInstance();
    const stringw lower = uniqueName(L"ui/button.png");
    // A copy keeps the same serial number, so letter case is the sole difference.
    stringw upper = lower;
    upper.makeUpper();
    EXPECT_NE(registry->intern(lower), registry->intern(upper));
}

TEST(ContentTypes, CodesAreTheLettersLeastSignificantFirst) {
    struct Case {
        u32 code;
        u32 value;
    };
    // The expected values are literals, so a change to the letters or to their packing order shows
    // up here.
    const Case cases[] = {
        {ECT_IMAGE_TEXTURE, 0x78657469},
        {ECT_ATLAS_TEXTURE, 0x78657461},
        {ECT_ATLAS_COLLECTION, 0x63787461},
        {ECT_IMAGE, 0x67616d69},
        {ECT_SCENE_NODE, 0x646f6e73},
        {ECT_FONT, 0x746e6f66},
        {ECT_PARTICLE_COLLECTION, 0x63747270},
        {ECT_PARTICLE_EMITTER, 0x746d6570},
        {ECT_SOUND, 0x646e7369},
        {ECT_SOUND_PACK, 0x70646e73},
        {ECT_FILE_PATH, 0x68747066},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, c.value) << std::hex << c.value;
    // High letters must not sign-extend into the neighbouring bytes.
    static_assert(makeContentType('\xff', 0, 0, 0) == 0xffu, "bytes are unsigned");
}

// Supplies a type and nothing else, so the flags, the category mask and the null clone seen in the
// test come from the base class.
class CTestContent : public IContent {
public:
    explicit CTestContent(const SContentKey& key) : IContent(key) {}
    u32 getContentType() const override { return ECT_FONT; }
};

TEST(Content, CarriesItsTypeKeyAndNoFlagsAtFirst) {
    const stringw name = uniqueName(L"fonts/main.fnt");
    auto* content = new CTestContent(SContentKey(nullptr, name));

    EXPECT_EQ(content->getContentType(), ECT_FONT);
    EXPECT_EQ(content->getContentFlags(), 0u);
    EXPECT_EQ(content->getCategoryMask(), 0u);
    // Building the key has already interned the name, so interning it again just returns the
    // stored id.
    EXPECT_EQ(content->getContentKey().nameId, CWideNameRegistry::getInstance()->intern(name));
    EXPECT_EQ(content->getContentKey().getName(), name);
    EXPECT_EQ(content->getContentKey().manager, nullptr);
    EXPECT_EQ(content->clone(), nullptr);
    EXPECT_EQ(content->getReferenceCount(), 1);

    content->setContentFlags(ECF_SHARED | ECF_NOT_CACHED);
    EXPECT_TRUE(content->hasContentFlag(ECF_SHARED));
    EXPECT_TRUE(content->hasContentFlag(ECF_NOT_CACHED));
    content->releaseRef();
}

TEST(ContentKey, DefaultKeyNamesNothing) {
    const SContentKey key;
    // The same id the registry gives the empty name, so a default key and a key of an empty name
    // look alike.
    EXPECT_EQ(key.nameId, -1);
    EXPECT_TRUE(key.getName().empty());
}

} // namespace
