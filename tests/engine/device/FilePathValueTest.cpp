/*
 * Checks that a property value holding a file path resolves its text against the content manager's
 * current folder, keeps the result in the key of an uncached content object, and writes it back
 * relative to that folder. The tests take Manager and the record of opened files from the shared
 * memory fixture, push a scene file where the folder matters, and read the value back as text or
 * through heldPath. The last test runs the same round trip through the property factory and XML,
 * after registering the device services.
 */
#include "device/CFilePathContent.h"
#include "device/CPropertyDataFilePath.h"

#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyDataFactory.h"
#include "device/CContentManager.h"
#include "device/DeviceServices.h"

#include "engine/core/properties/PropertyXmlHelpers.h"
#include "engine/device/ContentFixtures.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

class FilePathValueTest : public test::MemoryContentTest {
protected:
    // The path the value holds, as its content's key names it.
    static std::wstring heldPath(const CPropertyDataFilePath& value) {
        const auto* content = dynamic_cast<const CFilePathContent*>(value.getContent());
        return content ? std::wstring(content->getPath().c_str()) : std::wstring(L"<none>");
    }
};

TEST_F(FilePathValueTest, TextResolvesAgainstTheCurrentFolderAndWritesBackRelative) {
    // The pushed name is a file, and its folder part becomes the base: images/bg.png resolves to
    // scenes/images/bg.png, and writing back drops scenes/ again.
    Manager->pushFolder(L"scenes/Main.qscn");
    CPropertyDataFilePath value(Manager);
    value.fromStringW(L"images/bg.png");
    EXPECT_EQ(heldPath(value), L"scenes/images/bg.png");
    EXPECT_EQ(value.getContent()->getContentType(), ECT_FILE_PATH);
    EXPECT_TRUE(value.getContent()->hasContentFlag(ECF_NOT_CACHED));
    EXPECT_EQ(value.getContent()->getContentKey().manager, Manager);
    EXPECT_EQ(value.toStringW(), core::stringw(L"images/bg.png"));
    EXPECT_EQ(value.toString(), core::stringc("images/bg.png"));
    EXPECT_EQ(Files->opened.size(), 0u) << "a path is recorded, never opened";

    value.fromString("");
    EXPECT_EQ(heldPath(value), L"scenes/images/bg.png") << "empty text keeps the path";
    value.fromString("clips/intro.ogv");
    EXPECT_EQ(heldPath(value), L"scenes/clips/intro.ogv");
}

TEST_F(FilePathValueTest, WithoutAManagerTextIsIgnored) {
    CPropertyDataFilePath value;
    value.fromStringW(L"images/bg.png");
    EXPECT_EQ(value.getContent(), nullptr);
    EXPECT_TRUE(value.toStringW().empty());
}

TEST_F(FilePathValueTest, ClonesShareTheContentAndEqualityIsByContent) {
    CPropertyDataFilePath value(Manager);
    value.fromStringW(L"a.ogv");
    core::refptr<IPropertyData> copy(value.clone());
    EXPECT_TRUE(value.equals(copy.get()));
    EXPECT_EQ(propertyCast<CPropertyDataFilePath>(copy.get())->getContent(), value.getContent());

    CPropertyDataFilePath again(Manager);
    again.fromStringW(L"a.ogv");
    EXPECT_FALSE(value.equals(&again)) << "two contents of one path are two objects";
    // This value is built from a content alone, yet it must report the same manager as the value
    // that created the content.
    CPropertyDataFilePath wrapped(value.getContent());
    EXPECT_TRUE(wrapped.equals(&value));
    EXPECT_EQ(wrapped.getContentManager(), Manager);

    // With no content there is no key to find the manager in, so the clone has to carry the
    // manager itself; without one, the text set next would be ignored.
    CPropertyDataFilePath empty(Manager);
    core::refptr<IPropertyData> emptyCopy(empty.clone());
    propertyCast<CPropertyDataFilePath>(emptyCopy.get())->fromStringW(L"b.ogv");
    EXPECT_EQ(heldPath(*propertyCast<CPropertyDataFilePath>(emptyCopy.get())), L"b.ogv")
        << "a clone without content keeps the manager";
    // There is nothing between two paths, so interpolation reports false even at the end point 1.
    EXPECT_FALSE(value.interpolate(&again, copy.get(), 1.f));
}

TEST_F(FilePathValueTest, PropertySetsReadAndWriteFilePathsThroughTheFactory) {
    registerDeviceServices();
    EXPECT_TRUE(CEngineServices::instance()->getPropertyDataFactory()->isRegistered(L"filePath"));
    Manager->pushFolder(L"scenes/Video.qscn");
    proptest::XmlInput input("<Properties><filePath Name=\"VideoFile\" Value=\"clips/intro.ogv\" /></Properties>");
    ASSERT_TRUE(input.toElement());
    core::refptr<CProperties> properties(new CProperties(Manager));
    ASSERT_TRUE(properties->readXml(input.reader()));
    const auto* value = propertyCast<CPropertyDataFilePath>(properties->get("VideoFile").get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(heldPath(*value), L"scenes/clips/intro.ogv");

    proptest::XmlOutput output;
    ASSERT_TRUE(properties->writeXml(output.writer()));
    EXPECT_NE(output.text().find(L"<filePath Name=\"VideoFile\" Value=\"clips/intro.ogv\""), std::wstring::npos);
}

} // namespace
