/*
 * Guards the saved form of scene nodes from two sides. One test compares the text written for a
 * tree of default and changed nodes with a fixed literal; the other writes a tree, reads it back
 * and writes it again, expecting equal bytes. Both go through an in-memory file, so nothing
 * touches the disk. A change to a key's name, order, format or default shows up in the first test,
 * while a key that is written but not read back shows up in the second.
 */
#include "controls/ButtonNode.h"
#include "controls/CheckBoxNode.h"
#include "controls/ProgressBarNode.h"
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"
#include "game/nodes/GEllipseMovableNode.h"
#include "game/nodes/GParallaxLayerNode.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GSpriteBatchingNode.h"
#include "game/nodes/GTwoSpritesProgressBarNode.h"
#include "game/nodes/GameNodeServices.h"
#include "nodes/SpriteNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneFile.h"
#include "setup/EngineNodeServices.h"

#include "engine/scene/SceneFileTestSupport.h"
#include "game/nodes/GameNodesTestSupport.h"
#include "support/AtlasFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace qen;
using namespace qen::test;

namespace {

// The bytes of a tree's scene file as the writer makes them.
std::string writtenBytes(const BaseNode* root) {
    // The file grows in memory as the writer adds to it, and its size is known only after the
    // whole tree is written.
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"saved.qscn", 0));
    {
        // The inner block drops the writer before the file is measured, so nothing can be added
        // once the size is taken.
        core::refptr<CXMLWriter> writer(new CXMLWriter(file.get()));
        writer->writeXMLHeader();
        SceneFile::writeNode(root, writer.get());
    }
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    // Writing leaves the position at the end, so it goes back to the start or the read would find
    // nothing.
    file->seek(0);
    file->read(&bytes[0], static_cast<u32>(bytes.size()));
    return bytes;
}

// The tree a scene file's bytes hold, read with the engine's and the game's
// node classes; null when the bytes hold no node.
core::refptr<BaseNode> readScene(const std::string& bytes) {
    CNodeFactory factory;
    // Both sets of classes are needed, since the trees mix engine nodes such as ButtonNode with
    // game nodes such as GRectangleNode.
    registerEngineNodeClasses(factory);
    registerGameNodeClasses(factory);
    // The bytes are copied because the file takes over this buffer: the last argument, true,
    // leaves freeing it to the file, which is why there is no delete here.
    u8* data = new u8[bytes.size()];
    bytes.copy(reinterpret_cast<char*>(data), bytes.size());
    core::refptr<CMemoryFile> file(new CMemoryFile(data, static_cast<s64>(bytes.size()), L"saved.qscn", true));
    core::refptr<CXMLReader> reader(new CXMLReader(file.get()));
    while (reader->read()) {
        // The XML header and anything else ahead of the first node element are skipped. That
        // element is the root, and the loop never goes past it.
        if (reader->getNodeType() != EXNT_ELEMENT || reader->getNodeName() != SceneFile::NodeElement)
            continue;
        // The reader still stands on the opening element here, so the node can be made from its
        // attributes before readXml moves on to the properties and children. If no node can be
        // made, the null is returned as it is and no later element is tried.
        core::refptr<BaseNode> root(SceneFile::createNamedNode(&factory, reader.get(), SContentKey()));
        if (root)
            root->readXml(reader.get(), &factory);
        return root;
    }
    return nullptr;
}

// The scene file of a tree as the writer makes it, as narrow text with one
// line break per line.
std::string writtenScene(const BaseNode* root) {
    std::string text = narrowUtf32(writtenBytes(root));
    // Replacement is one for one, so a carriage return followed by a newline would become two line
    // breaks and no longer match the expected text.
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// Nodes whose classes save their keys through their table rows, once with
// every attribute at its default and once changed: the file must stay the
// one the hand-written savers made, byte for byte.
TEST(SavedNodesBytes, TableSavedNodesWriteTheFileTheyAlwaysWrote) {
    // One frame serves every texture slot below. The file holds just its path, ui/bar.png, and no
    // image data.
    core::refptr<ImageTextureResource> image = makeImageTexture(4, 4);
    core::refptr<AtlasTextureResource> frame = makeFrame(nullptr, L"ui/bar.png", image.get());

    // The root gets no name, and so its element is expected without a Properties block.
    core::refptr<BaseNode> root(new BaseNode());
    // These seven nodes differ from a fresh one in name alone, so a key at its default must stay
    // out of the file. The check box is the exception: it is expected to write IsFocusOnHover even
    // when untouched.
    addNamed<ButtonNode>(root.get(), "plainButton");
    addNamed<CheckBoxNode>(root.get(), "plainBox");
    addNamed<GParallaxLayerNode>(root.get(), "plainLayer");
    addNamed<GRectangleNode>(root.get(), "plainRectangle");
    addNamed<GSpriteBatchingNode>(root.get(), "plainBatch");
    addNamed<GTwoSpritesProgressBarNode>(root.get(), "plainBar");
    addNamed<ProgressBarNode>(root.get(), "plainProgress");

    ButtonNode* button = addNamed<ButtonNode>(root.get(), "button");
    button->setText(L"Play");
    button->setImage(frame.get());
    CheckBoxNode* box = addNamed<CheckBoxNode>(root.get(), "box");
    // Checked is set before the text, yet the file lists Text before IsChecked: key order comes
    // from the class, not from the order of the calls.
    box->setChecked(true);
    box->setText(L"Sound");
    addNamed<GParallaxLayerNode>(root.get(), "layer")->setVelocityRatio(core::vector2df(0.5f, 1.f));
    GRectangleNode* rectangle = addNamed<GRectangleNode>(root.get(), "rectangle");
    rectangle->setBorderColor(core::color(0xFF102030u));
    rectangle->setFillColor(core::color(0x80405060u));
    // False is the changed value here; the plain batch node, left at its default, writes no such
    // key.
    addNamed<GSpriteBatchingNode>(root.get(), "batch")->setUseBatchingForChildren(false);
    GTwoSpritesProgressBarNode* bar = addNamed<GTwoSpritesProgressBarNode>(root.get(), "bar");
    bar->setAtlasTexture1(frame.get());
    bar->setAtlasTexture2(frame.get());
    addNamed<ProgressBarNode>(root.get(), "progress")->setKnobType(1);

    // Children appear in the order they were added, the plain ones first. Values have fixed
    // spellings too: colours are eight lowercase hex digits with alpha first and no prefix, so
    // 0xFF102030 becomes ff102030, and a vector joins its parts with a semicolon and drops
    // needless zeros, so (0.5, 1) becomes 0.5;1.
    EXPECT_EQ(writtenScene(root.get()),
              "<?xml version=\"1.0\"?>\n"
              "<SceneNode Type=\"BaseNode\">\n"
              "\t<SceneNode Type=\"ButtonNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainButton\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"CheckBoxNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainBox\" />\n"
              "\t\t\t<bool Name=\"IsFocusOnHover\" Value=\"true\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GParallaxLayerNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainLayer\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GRectangleNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainRectangle\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GSpriteBatchingNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainBatch\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GTwoSpritesProgressBarNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainBar\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"ProgressBarNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"plainProgress\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"ButtonNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"button\" />\n"
              "\t\t\t<stringw Name=\"Text\" Value=\"Play\" />\n"
              "\t\t\t<atlasTexture Name=\"Image\" Value=\"ui/bar.png\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"CheckBoxNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"box\" />\n"
              "\t\t\t<bool Name=\"IsFocusOnHover\" Value=\"true\" />\n"
              "\t\t\t<stringw Name=\"Text\" Value=\"Sound\" />\n"
              "\t\t\t<bool Name=\"IsChecked\" Value=\"true\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GParallaxLayerNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"layer\" />\n"
              "\t\t\t<vector2d Name=\"VelocityRatio\" Value=\"0.5;1\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GRectangleNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"rectangle\" />\n"
              "\t\t\t<color Name=\"BorderColor\" Value=\"ff102030\" />\n"
              "\t\t\t<color Name=\"FillColor\" Value=\"80405060\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GSpriteBatchingNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"batch\" />\n"
              "\t\t\t<bool Name=\"UseBatchingForChildren\" Value=\"false\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"GTwoSpritesProgressBarNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"bar\" />\n"
              "\t\t\t<atlasTexture Name=\"AtlasTexture1\" Value=\"ui/bar.png\" />\n"
              "\t\t\t<atlasTexture Name=\"AtlasTexture2\" Value=\"ui/bar.png\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "\t<SceneNode Type=\"ProgressBarNode\">\n"
              "\t\t<Properties>\n"
              "\t\t\t<string Name=\"Name\" Value=\"progress\" />\n"
              "\t\t\t<int Name=\"KnobType\" Value=\"1\" />\n"
              "\t\t</Properties>\n"
              "\t</SceneNode>\n"
              "</SceneNode>\n");
}

// Every key the table-driven classes save comes back through their rows: a
// tree read from its file writes the same bytes again.
TEST(SavedNodesBytes, ATreeReadFromItsFileWritesTheSameBytes) {
    core::refptr<BaseNode> root(new BaseNode());
    // With a name the root has a property of its own to save, so its reading is covered as well as
    // that of its children.
    root->setName(SNameId("root"));
    ButtonNode* button = addNamed<ButtonNode>(root.get(), "button");
    button->setText(L"Play");
    button->setEnabled(false);
    CheckBoxNode* box = addNamed<CheckBoxNode>(root.get(), "box");
    box->setChecked(true);
    // Both numbers are exact in binary and short in decimal, so the trip through text loses
    // nothing.
    addNamed<GParallaxLayerNode>(root.get(), "layer")->setVelocityRatio(core::vector2df(0.25f, 2.f));
    addNamed<GRectangleNode>(root.get(), "rectangle")->setFillColor(core::color(0x80405060u));
    addNamed<GSpriteBatchingNode>(root.get(), "batch")->setUseBatchingForChildren(false);
    addNamed<ProgressBarNode>(root.get(), "progress")->setKnobType(1);
    // The ellipse and sprite nodes appear only in this test; their text is not pinned by the
    // literal above, just their return from the file.
    GEllipseMovableNode* orbit = addNamed<GEllipseMovableNode>(root.get(), "orbit");
    orbit->setEllipseSizeX(40);
    orbit->setEllipseSizeY(20);
    orbit->setAngularVelocity(90);
    SpriteNode* sprite = addNamed<SpriteNode>(root.get(), "sprite");
    sprite->setFlipX(true);
    sprite->setImagePivotPoint(core::vector2df(4.f, 8.f));

    const std::string written = writtenBytes(root.get());
    core::refptr<BaseNode> loaded = readScene(written);
    // A null tree would be dereferenced by the next checks, so the test stops here.
    ASSERT_TRUE(loaded);
    // Comparing the child count first tells a lost node apart from a lost property.
    ASSERT_EQ(loaded->getChildren().size(), root->getChildren().size());
    // Equal bytes prove that what was written is also read. A key the writer leaves out would be
    // absent from both sides, so that case rests on the literal text of the other test.
    EXPECT_EQ(writtenBytes(loaded.get()), written);
    // The same comparison as narrow text, which gives a readable difference when the raw bytes do
    // not match.
    EXPECT_EQ(writtenScene(loaded.get()), writtenScene(root.get()));
}

} // namespace
