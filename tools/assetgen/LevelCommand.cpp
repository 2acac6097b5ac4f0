// The level subcommand: for every content/levels/<folder>/layout.xml it
// writes levels/<folder>/Level.qscn (the layers the level scene binds, the
// placements with their markers local to their objects, the road splines),
// levels/<folder>/LevelConfiguration.xml, and the level's atlas with the
// ground painted along the same road curves the walk grid rasterises. The
// shared files of content/levels/common follow: scene sources with their
// macros expanded, other XML files copied.

#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/LevelLayout.h"
#include "tools/assetgen/SceneMacros.h"

#include "game/nodes/GSplineCurve.h"
#include "game/nodes/GSplineNode.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qen {
namespace assetgen {

namespace {

// The ground covers the wide window: 1232 x 768 from x = -104.
constexpr int GroundWidth = 1232;
constexpr int GroundHeight = 768;
// Level x 0 lies at pixel 104 of the ground image. writeGround places the sprite at this x and
// paintRoads subtracts it, so both have to use the same value.
constexpr int GroundLeft = -104;
// The ground, packed whole, leaves a strip of 816 pixels beside it and 256 below it on a page for
// the other frames.
constexpr int LevelPageWidth = 2048;
constexpr int LevelPageHeight = 1024;
// The painted road: a darker edge around the sandy band.
constexpr float RoadEdgeRadius = 19.f;
// Drawn over the wider edge disc, this leaves a rim of 4 pixels on each side of the band.
constexpr float RoadRadius = 15.f;
constexpr float RoadStampSpacing = 3.f;

// Stream formatting keeps six significant digits and drops trailing zeros: 512 stays "512" and
// 1234.5678 becomes "1234.57".
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string vector3(double x, double y, double z) { return number(x) + ";" + number(y) + ";" + number(z); }

// Points (10, 20) and (30.5, 40) become "10;20,30.5;40". writeRoads puts this text into the scene
// and roadCurve parses it again, so the painted road has the same rounding as the one in the
// scene.
std::string verticesText(const SLayoutRoad& road) {
    std::string text;
    for (const SLayoutPoint& vertex : road.Vertices)
        text += (text.empty() ? "" : ",") + number(vertex.X) + ";" + number(vertex.Y);
    return text;
}

// The curve the walk grid follows, read from the same text the scene holds.
GSplineCurve roadCurve(const SLayoutRoad& road) {
    GSplineCurve curve;
    GSplineNode::parseVertices(core::stringc(verticesText(road).c_str()), curve);
    return curve;
}

// Builds the text of a level scene in memory, line by line. The depth passed around sets the
// indentation, and each open needs a close at the same depth. The art library is used here for the
// pixel sizes of decor frames; the images themselves go into the atlas elsewhere.
class CLevelSceneWriter {
public:
    CLevelSceneWriter(const SLevelLayout& layout, const std::string& outputPath, const CArtLibrary& art)
        : Layout(layout), OutputPath(outputPath), Art(art) {}

    // Writes the layers in a fixed order under the "Scene" node. The caller's string is assigned
    // at the very end, so after a failure it is unchanged and the half-built text with its
    // unclosed elements isn't handed out. The text starts afresh on each call.
    bool write(std::string& scene, std::string& error) {
        Out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<!-- Generated from the level's layout.xml by assetgen; edit the layout. -->\n";
        open("GGameLevelScene", "Level", "", 0);
        writeUses();
        open("ControlNode", "Scene", "", 1);
        writeStageStates();
        writeGround();
        line(2,
             "<SceneNode Type=\"GWGridNode\"><Properties><string Name=\"Name\" Value=\"WGrid\"/>"
             "<vector3d Name=\"Bounds\" Value=\"" +
                 vector3(Layout.GridWidth, Layout.GridHeight, 0) + "\"/><vector2d Name=\"CellSize\" Value=\"" +
                 number(Layout.CellSize) + ";" + number(Layout.CellSize) + "\"/></Properties></SceneNode>");
        writeRoads();
        if (!writeDecor(error))
            return false;
        if (!writeLayer("ControlNode", "Buildings", Layout.Buildings, error) ||
            !writeLayer("ControlNode", "OnRoadLocations", Layout.OnRoad, error))
            return false;
        line(2,
             "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" "
             "Value=\"Cargos\"/></Properties></SceneNode>");
        line(2,
             "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" "
             "Value=\"Effects\"/></Properties></SceneNode>");
        close(1);
        close(0);
        scene = Out;
        return true;
    }

private:
    void line(int depth, const std::string& text) { Out += std::string(depth * 2, ' ') + text + "\n"; }

    // Starts a node and leaves it open for children. The name is escaped here, but properties go
    // in as they are, so the caller has to pass finished XML.
    void open(const std::string& type, const std::string& name, const std::string& properties, int depth) {
        line(depth, "<SceneNode Type=\"" + type + "\">");
        line(depth + 1,
             "<Properties><string Name=\"Name\" Value=\"" + xmlEscape(name) + "\"/>" + properties + "</Properties>");
    }
    void close(int depth) { line(depth, "</SceneNode>"); }

    // The level's own atlas and each collection its decor takes frames from.
    void writeUses() {
        // The level's own atlas comes first and is listed even when no decor uses it, because the
        // ground frame lives there. The others follow in the order they are first used.
        std::vector<std::string> collections = {Layout.Atlas};
        // Pointers into the layout, which doesn't change while the scene is written; they let the
        // loop below treat loose decor and the decor of both grouped layers alike.
        std::vector<const SLayoutDecor*> sprites;
        for (const SLayoutDecor& decor : Layout.Decor)
            sprites.push_back(&decor);
        for (const std::vector<SLayoutGroup>* layer : {&Layout.Buildings, &Layout.OnRoad})
            for (const SLayoutGroup& group : *layer)
                for (const SLayoutDecor& decor : group.Decor)
                    sprites.push_back(&decor);
        for (const SLayoutDecor* decor : sprites) {
            // The collection is the part before the first slash, so "Level1/bush" belongs to
            // "Level1". A name without a slash is taken whole.
            const std::string collection = decor->Frame.substr(0, decor->Frame.find('/'));
            if (std::find(collections.begin(), collections.end(), collection) == collections.end())
                collections.push_back(collection);
        }
        line(1, "<Uses>");
        for (const std::string& collection : collections)
            line(2,
                 "<AtlasTextureCollection Value=\"" + relativePath(OutputPath, "atlases/" + collection + ".xml") +
                     "\"/>");
        line(1, "</Uses>");
    }

    // The stage states the level objective plays on "Scene": finite, so
    // that the stage goes on.
    void writeStageStates() {
        // Without stages no States element is written at all, rather than an empty one.
        if (Layout.Stages.empty())
            return;
        line(2, "<States>");
        // The two key frames carry no values; they give the state its length, from t = 0 to 400.
        for (const std::string& stage : Layout.Stages)
            line(3,
                 "<State Name=\"" + xmlEscape(stage) +
                     "\"><Animator Type=\"KeyFrame\" Dummy=\"1\"><KeyFrame t=\"0\"/><KeyFrame t=\"400\"/></Animator>"
                     "</State>");
        line(2, "</States>");
    }

    // The folder in the frame name has to be a collection that writeUses lists. Both build their
    // paths from "atlases/" and the scene's output path, so they need to change together.
    std::string frameValue(const std::string& frame) const {
        return "<atlasTexture Name=\"AtlasTexture\" Value=\"" + relativePath(OutputPath, "atlases/" + frame + ".png") +
               "\"/>";
    }

    void writeGround() {
        // Other sprites and objects use a y coordinate as their depth, and a larger one stands in
        // front. -10000 puts the ground behind them all.
        open("SpriteNode",
             "Ground",
             "<vector3d Name=\"Position\" Value=\"" + vector3(GroundLeft, 0, -10000) +
                 "\"/><vector3d Name=\"Bounds\" Value=\"" + vector3(GroundWidth, GroundHeight, 0) +
                 "\"/><bool Name=\"CanBeHit\" Value=\"false\"/>" + frameValue(Layout.Atlas + "/ground"),
             2);
        close(2);
    }

    void writeRoads() {
        open("BaseNode", "SplineRoads", "", 2);
        for (const SLayoutRoad& road : Layout.Roads) {
            // The splines are hidden in the game because the visible road is part of the ground
            // image; the node holds the curve itself.
            open("GSplineNode",
                 road.Name,
                 "<string Name=\"Vertices\" Value=\"" + verticesText(road) +
                     "\"/><bool Name=\"VisibleInGame\" Value=\"false\"/>",
                 3);
            close(3);
        }
        close(2);
    }

    // A decor sprite stands in front of what lies above its bottom edge.
    bool writeSprite(const SLayoutDecor& decor, const std::string& name, int depth, std::string& error) {
        // The frame is looked up before anything is written, since the sprite's depth and bounds
        // come from its full size in the art library. An unknown frame fails the whole scene.
        const CCanvas* frame = Art.frame(decor.Frame);
        if (!frame) {
            error = "no art frame " + decor.Frame + " for the decor";
            return false;
        }
        // A bush 64 high at y 200 gets depth 264, so it covers an object placed at y 250 and is
        // covered by one at y 300.
        const double bottom = decor.Position.Y + frame->height();
        open("SpriteNode",
             name,
             "<vector3d Name=\"Position\" Value=\"" + vector3(decor.Position.X, decor.Position.Y, bottom) +
                 "\"/><vector3d Name=\"Bounds\" Value=\"" + vector3(frame->width(), frame->height(), 0) +
                 "\"/><bool Name=\"CanBeHit\" Value=\"false\"/>" + frameValue(decor.Frame),
             depth);
        close(depth);
        return true;
    }

    bool writeDecor(std::string& error) {
        open("BaseNode", "Decor", "<bool Name=\"CanBeHit\" Value=\"false\"/>", 2);
        // Incremented before use, so the names start at Decor1.
        int index = 0;
        for (const SLayoutDecor& decor : Layout.Decor)
            if (!writeSprite(decor, "Decor" + std::to_string(++index), 3, error))
                return false;
        close(2);
        return true;
    }

    // A group's decor is revealed with the group's locations.
    bool writeLayer(const std::string& type,
                    const std::string& name,
                    const std::vector<SLayoutGroup>& groups,
                    std::string& error) {
        open(type, name, "", 2);
        for (const SLayoutGroup& group : groups) {
            // A named group gets a ControlNode of its own at depth 3 and its contents move to 4.
            // The contents of an unnamed group sit directly in the layer.
            const int depth = group.Name.empty() ? 3 : 4;
            if (!group.Name.empty())
                open("ControlNode", group.Name, "", 3);
            for (const SLayoutObject& object : group.Objects)
                writeObject(object, depth);
            // Counting restarts in each group; the group's name in front keeps the sprites of
            // differently named groups apart.
            int index = 0;
            for (const SLayoutDecor& decor : group.Decor)
                if (!writeSprite(decor, group.Name + "Decor" + std::to_string(++index), depth, error))
                    return false;
            if (!group.Name.empty())
                close(3);
        }
        close(2);
        return true;
    }

    // Markers are written local to their object, as the objects read them.
    void marker(const SLayoutObject& object, const std::string& name, const SLayoutPoint& at, int depth) {
        line(depth,
             "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + xmlEscape(name) +
                 "\"/><vector3d Name=\"Position\" Value=\"" +
                 vector3(at.X - object.Position.X, at.Y - object.Position.Y, 0) + "\"/></Properties></SceneNode>");
    }

    // Writes its opening lines itself instead of calling open, because the template, the position
    // and the layout's own properties all have to go inside one Properties element.
    void writeObject(const SLayoutObject& object, int depth) {
        line(depth, "<SceneNode Type=\"" + object.Class + "\">");
        line(depth + 1, "<Properties>");
        line(depth + 2, "<string Name=\"Name\" Value=\"" + xmlEscape(object.Name) + "\"/>");
        if (!object.Template.empty())
            line(depth + 2, "<string Name=\"TemplateName\" Value=\"" + xmlEscape(object.Template) + "\"/>");
        // The y coordinate doubles as the depth, so objects lower on the screen stand in front, in
        // the same scale as the bottom edges of the decor.
        line(depth + 2,
             "<vector3d Name=\"Position\" Value=\"" + vector3(object.Position.X, object.Position.Y, object.Position.Y) +
                 "\"/>");
        // These elements are copied from the layout as they are, after the fixed properties.
        for (const SXmlElement& value : object.Properties)
            Out += writeXml(value, depth + 2);
        line(depth + 1, "</Properties>");
        // Blocked cells and arrival points become markers with a fixed name, repeated for each
        // point. Other markers keep the name the layout gives them.
        for (const SLayoutPoint& cell : object.Blocked)
            marker(object, "UnwalkableRect", cell, depth + 1);
        for (const SLayoutPoint& arrival : object.Arrivals)
            marker(object, "WorkerArrivalPosition", arrival, depth + 1);
        for (const SLayoutMarker& other : object.Markers)
            marker(object, other.Name, other.At, depth + 1);
        line(depth, "</SceneNode>");
    }

    // The writer stores references, not copies, so the layout, the path and the art library have
    // to outlive it. Passing a temporary string as the path would leave it dangling.
    const SLevelLayout& Layout;
    const std::string& OutputPath;
    const CArtLibrary& Art;
    std::string Out;
};

// Stamps discs of one colour along every road curve.
void paintRoads(CCanvas& canvas, const SLevelLayout& layout, float radius, const SColour& colour) {
    const SPaint paint = SPaint::solid(colour);
    for (const SLayoutRoad& road : layout.Roads) {
        GSplineCurve curve = roadCurve(road);
        // Adds up the straight distances between vertices as a cheap estimate of the curve's
        // length.
        double length = 0;
        for (size_t i = 1; i < road.Vertices.size(); ++i)
            length +=
                std::hypot(road.Vertices[i].X - road.Vertices[i - 1].X, road.Vertices[i].Y - road.Vertices[i - 1].Y);
        // Curves run a little longer than their chords; stamp generously.
        const int stamps = static_cast<int>(length * 1.5 / RoadStampSpacing) + 2;
        for (int i = 0; i < stamps; ++i) {
            // The parameter runs from 0 to 1 with both ends included, so the first and last stamps
            // fall on the ends of the curve.
            const core::vector2df point = curve.getPointAt(static_cast<f32>(i) / static_cast<f32>(stamps - 1));
            // Moves level coordinates into the image, where level x 0 is pixel 104. The y needs no
            // shift, as the ground starts at y 0.
            canvas.fill(*makeEllipse(point.x - GroundLeft, point.y, radius, radius), paint, 1.f);
        }
    }
}

// The level's ground: its art frame "<Atlas>/ground_base" when the art has
// one, else plain grass, with the roads painted on top.
CCanvas paintGround(const SLevelLayout& layout, const CArtLibrary& art) {
    CCanvas ground(GroundWidth, GroundHeight);
    // The base is drawn at the image's top left corner, so its art has to be laid out from level x
    // -104 as well.
    if (const CCanvas* base = art.frame(layout.Atlas + "/ground_base")) {
        ground.drawCanvas(*base, 0, 0, 1.f, 1.f);
    } else {
        SPaint grass;
        grass.Kind = SPaint::Linear;
        grass.From = SColour::fromArgb(0xFF8FC46A);
        grass.To = SColour::fromArgb(0xFF5E9A4B);
        grass.X1 = 0;
        grass.Y1 = GroundHeight;
        ground.fill(*makeRoundRect(0, 0, GroundWidth, GroundHeight, 0), grass);
    }
    // The edges of all roads are painted before any band. Doing both road by road would draw a
    // later road's dark edge across an earlier band where they meet.
    paintRoads(ground, layout, RoadEdgeRadius, SColour::fromArgb(0xFFB08850));
    paintRoads(ground, layout, RoadRadius, SColour::fromArgb(0xFFD8B47A));
    return ground;
}

// The level's atlas: the ground whole, then every art frame of the atlas's
// own folder ("Level1/...") trimmed.
bool writeLevelAtlas(const SGenContext& context, const SLevelLayout& layout, const CArtLibrary& art) {
    std::vector<SPackInput> inputs;
    // This name has to match the one writeGround refers to. The ground isn't trimmed, because its
    // sprite has fixed bounds of the full image size.
    inputs.push_back({layout.Atlas + "/ground", paintGround(layout, art).toImage(), false});
    for (const std::string& name : art.names())
        if (startsWith(name, layout.Atlas + "/") && name != layout.Atlas + "/ground_base")
            inputs.push_back({name, art.frame(name)->toImage(), true});
    SPackResult packed;
    std::string error;
    // Frames are kept 2 pixels apart. Nothing of the atlas is written if the packing fails.
    if (!packFrames(inputs, LevelPageWidth, LevelPageHeight, 2, packed, error)) {
        reportError("atlas " + layout.Atlas + ": " + error);
        return false;
    }
    return writeAtlasCollection(context, layout.Atlas, packed);
}

// Produces all outputs of one level. The layout is read and the scene built in memory before the
// first file is written, so errors in the layout or missing decor art leave existing files alone.
bool writeLevel(const SGenContext& context, const std::string& layoutPath, const CArtLibrary& art) {
    // Cuts the file name off and keeps the last folder: "levels/Level1/layout.xml" gives "Level1".
    // This relies on the path ending in /layout.xml, which runLevel checks.
    const std::string folder = baseName(layoutPath.substr(0, layoutPath.size() - std::string("/layout.xml").size()));
    SLevelLayout layout;
    std::string error;
    if (!readLevelLayout(layoutPath, layout, error)) {
        reportError(layoutPath + ": " + error);
        return false;
    }
    if (!layout.HasConfiguration) {
        reportError(layoutPath + ": no Level element for LevelConfiguration.xml");
        return false;
    }
    const std::string scenePath = "levels/" + folder + "/Level.qscn";
    std::string scene;
    // scenePath is a named variable because the writer keeps a reference to it until write has
    // returned.
    CLevelSceneWriter writer(layout, scenePath, art);
    if (!writer.write(scene, error)) {
        reportError(layoutPath + ": " + error);
        return false;
    }
    const std::string configuration =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Generated from the level's layout.xml by assetgen. -->\n" +
        writeXml(layout.Configuration);
    // The files are written in this order and the first failure stops the chain, so files already
    // written stay in place while the atlas may be missing.
    return writeFile(context.assets(scenePath), withUtf8Bom(scene)) &&
           writeFile(context.assets("levels/" + folder + "/LevelConfiguration.xml"), withUtf8Bom(configuration)) &&
           writeLevelAtlas(context, layout, art);
}

// content/levels/common: *.qscn.xml expanded into levels/common/*.qscn,
// other XML copied as UTF-8 with a mark.
bool writeCommonFiles(const SGenContext& context) {
    bool ok = true;
    for (const std::string& path : listFiles(context.content("levels/common"), ".xml")) {
        const std::string name = baseName(path);
        // Only the last suffix is removed, so "Shop.qscn.xml" becomes "Shop.qscn".
        if (endsWith(name, ".qscn.xml")) {
            ok = writeSceneSource(context, path, "levels/common/" + stripSuffix(name, ".xml")) && ok;
            continue;
        }
        std::string text;
        if (!readFile(path, text)) {
            reportError("cannot read " + path);
            ok = false;
            continue;
        }
        // An existing byte order mark, three bytes in UTF-8, is cut off before a new one is added,
        // so the copy has exactly one whether or not the source had it. The write comes before "&&
        // ok", so it happens even after an earlier file has failed.
        ok =
            writeFile(context.assets("levels/common/" + name), withUtf8Bom(hasUtf8Bom(text) ? text.substr(3) : text)) &&
            ok;
    }
    return ok;
}

} // namespace

bool runLevel(const SGenContext& context) {
    const CArtLibrary* art = sharedArtLibrary(context);
    if (!art)
        return false;
    bool ok = true;
    // The filter matches the end of a path and would also accept a name such as "oldlayout.xml";
    // comparing the base name keeps those out. A failed level doesn't stop the ones after it.
    for (const std::string& path : listFiles(context.content("levels"), "layout.xml", true))
        if (baseName(path) == "layout.xml")
            ok = writeLevel(context, path, *art) && ok;
    // The common files are handled first in this expression, so they are written even when a level
    // has failed, and the result still reports the failure.
    return writeCommonFiles(context) && ok;
}

} // namespace assetgen
} // namespace qen
