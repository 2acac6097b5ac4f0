/*
 * Tests a property value that holds a file path, using a content manager on top of an in-memory
 * file system. Text given to the value is resolved against the manager's current folder and stored
 * as a path content; reading the text back makes it relative again. The fixture pushes a scene
 * file first, so relative names in these tests start from scenes/. The second test takes such a
 * value through the property factory, a clone and an XML round trip.
 */
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/CPropertyDataFilePath.h"
#include "content/ContentServices.h"
#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyDataFactory.h"
#include "engine/content/MemoryFileSystem.h"
#include "engine/core/properties/PropertyXmlHelpers.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

class FilePathPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerContentServices());
        // The fixture owns one reference to each of these three objects through raw pointers and
        // gives it back in TearDown.
        files = new test::CMemoryFileSystem();
        processors = new CContentProcessorsManager(nullptr, nullptr, files, nullptr);
        manager = new CContentManager(nullptr, files, processors);
        // A file name is pushed, not a bare folder: its folder part, scenes/, becomes the base for
        // relative paths.
        manager->pushFolder(L"scenes/Main.qscn");
    }
    void TearDown() override {
        // Released in the reverse order of creation, the manager before the processors and files
        // it was built on.
        manager->releaseRef();
        processors->releaseRef();
        files->releaseRef();
    }

    test::CMemoryFileSystem* files = nullptr;
    CContentProcessorsManager* processors = nullptr;
    CContentManager* manager = nullptr;
};

TEST_F(FilePathPropertyTest, APathIsResolvedAgainstTheCurrentFileAndWrittenBackRelative) {
    refptr<CPropertyDataFilePath> value(new CPropertyDataFilePath(manager));
    value->fromStringW(L"images/bg.png");
    EXPECT_EQ(value->getPath(), stringw(L"scenes/images/bg.png"));
    EXPECT_EQ(value->toStringW(), stringw(L"images/bg.png"));
    ASSERT_NE(value->getContent(), nullptr);
    EXPECT_EQ(value->getContent()->getContentType(), u32(ECT_FILE_PATH));
    EXPECT_TRUE(value->getContent()->hasContentFlag(ECF_NOT_CACHED));
    // The value is the sole holder, which fits the not-cached flag: the manager keeps no reference
    // of its own.
    EXPECT_EQ(value->getContent()->getReferenceCount(), 1);
    EXPECT_TRUE(files->opened.empty()) << "nothing is opened";

    // An empty text keeps the path.
    value->fromStringW(L"");
    EXPECT_EQ(value->getPath(), stringw(L"scenes/images/bg.png"));
    // Seen from another folder the same path reads differently.
    manager->pushFolder(L"ui/Menu.qscn");
    // From ui/ the path goes up one level and down into scenes/. The stored path is unchanged;
    // only its written form depends on the folder on top of the stack.
    EXPECT_EQ(value->toStringW(), stringw(L"../scenes/images/bg.png"));
    manager->popFolder();

    // The cast gives the null pointer a type, so the constructor taking a manager is chosen.
    // Without a manager the text cannot become a content.
    refptr<CPropertyDataFilePath> loose(new CPropertyDataFilePath(static_cast<CContentManager*>(nullptr)));
    loose->fromStringW(L"images/bg.png");
    EXPECT_EQ(loose->getContent(), nullptr);
    EXPECT_FALSE(value->interpolate(loose.get(), value.get(), 1.f));
}

TEST_F(FilePathPropertyTest, ClonesAndXmlKeepThePath) {
    refptr<IPropertyData> made(CEngineServices::instance()->getPropertyDataFactory()->create(L"filePath", manager));
    ASSERT_NE(propertyCast<CPropertyDataFilePath>(made.get()), nullptr);
    made->fromString("music/theme.ogg");

    refptr<IPropertyData> copy(made->clone());
    // Equality goes by the content, not by the path's text: the clone matches its source, while
    // the separately read value below does not, although both name the same file.
    EXPECT_TRUE(copy->equals(made.get()));
    EXPECT_EQ(propertyCast<CPropertyDataFilePath>(copy.get())->getPath(), stringw(L"scenes/music/theme.ogg"));
    refptr<CPropertyDataFilePath> same(new CPropertyDataFilePath(manager));
    same->fromStringW(L"music/theme.ogg");
    EXPECT_FALSE(same->equals(made.get())) << "each reading makes a path content of its own";

    refptr<CProperties> saved(new CProperties(manager));
    saved->set("Music", made.get());
    proptest::XmlOutput output;
    ASSERT_TRUE(saved->writeXml(output.writer()));
    proptest::XmlInput input(output.bytes());
    // Moves the reader onto an element before readXml is called on it; a failure here ends the
    // test, as there would be nothing to load.
    ASSERT_TRUE(input.toElement());
    refptr<CProperties> loaded(new CProperties(manager));
    ASSERT_TRUE(loaded->readXml(input.reader()));
    refptr<IPropertyData> value = loaded->get("Music");
    ASSERT_NE(propertyCast<CPropertyDataFilePath>(value.get()), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataFilePath>(value.get())->getPath(), stringw(L"scenes/music/theme.ogg"));
}

} // namespace
} // namespace qen
