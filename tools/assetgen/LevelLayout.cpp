/*
 * Turns the XML text of a level layout into an SLevelLayout and looks objects up in it by name.
 * The text goes through parseXml into an element tree, then CLayoutReader walks the root's
 * children in document order and appends what each one holds. A read step returns false at its
 * first problem, after writing one message with the line of the element, and that false travels
 * straight up to the caller. The layout is therefore complete only when the result is true; after
 * a failure it may hold the elements read before it.
 */
#include "tools/assetgen/LevelLayout.h"

#include "tools/assetgen/AgCommon.h"

namespace qen {
namespace assetgen {

namespace {

// Takes exactly two numbers: "24;624" gives X 24 and Y 624, while one number or three fail.
// `point` is written only on success. A missing attribute arrives as empty text and fails the same
// way.
bool parsePoint(const std::string& text, SLayoutPoint& point) {
    std::vector<double> numbers;
    if (!parseNumbers(text, numbers) || numbers.size() != 2)
        return false;
    point = {numbers[0], numbers[1]};
    return true;
}

class CLayoutReader {
public:
    CLayoutReader(SLevelLayout& layout, std::string& error) : Layout(layout), Error(error) {}

    bool read(const SXmlElement& root) {
        if (root.Name != "LevelLayout")
            return fail(root, "the root is " + root.Name + ", not LevelLayout");
        Layout.Atlas = root.attributeOr("Atlas", "");
        if (Layout.Atlas.empty())
            return fail(root, "LevelLayout names no Atlas");
        for (const SXmlElement& element : root.Children)
            if (!readElement(element))
                return false;
        return true;
    }

private:
    // Returns false in every case, so that a caller can record the message and give up in one
    // return statement.
    bool fail(const SXmlElement& element, const std::string& text) {
        Error = "line " + std::to_string(element.Line) + ": " + text;
        return false;
    }

    bool point(const SXmlElement& element, const char* attribute, SLayoutPoint& out) {
        if (parsePoint(element.attributeOr(attribute, ""), out))
            return true;
        return fail(element, element.Name + " needs " + attribute + "=\"x;y\"");
    }

    // An unknown element is an error and is not skipped, so a misspelt name cannot silently drop a
    // part of the level. No element is required: without a Grid the defaults of SLevelLayout stay
    // in place.
    bool readElement(const SXmlElement& element) {
        if (element.Name == "Grid") {
            std::vector<double> bounds;
            if (!parseNumbers(element.attributeOr("Bounds", ""), bounds) || bounds.size() != 2)
                return fail(element, "Grid needs Bounds=\"w;h\"");
            Layout.GridWidth = bounds[0];
            Layout.GridHeight = bounds[1];
            Layout.CellSize = element.numberOr("CellSize", 32);
            if (Layout.CellSize < 1)
                return fail(element, "the grid's CellSize must be at least 1");
            return true;
        }
        // push_back returns nothing, so the comma expression supplies the true. A stage without a
        // name stops at named() and is not added.
        if (element.Name == "Stage")
            return named(element) && (Layout.Stages.push_back(element.attributeOr("Name", "")), true);
        if (element.Name == "Road")
            return readRoad(element);
        if (element.Name == "Buildings")
            return readLayer(element, "Place", "GBuildingNode", Layout.Buildings);
        if (element.Name == "OnRoadLocations")
            return readLayer(element, "Location", "GOnRoadLocationNode", Layout.OnRoad);
        if (element.Name == "Decor") {
            for (const SXmlElement& sprite : element.Children)
                if (!readSprite(sprite, Layout.Decor))
                    return false;
            return true;
        }
        // The element is kept whole and its content is not checked here. A second Level element
        // would replace the first.
        if (element.Name == "Level") {
            Layout.Configuration = element;
            Layout.HasConfiguration = true;
            return true;
        }
        return fail(element, "unknown element " + element.Name);
    }

    bool named(const SXmlElement& element) {
        if (!element.attributeOr("Name", "").empty())
            return true;
        return fail(element, element.Name + " needs a Name");
    }

    // Cuts the list at the commas first and reads each piece as a point, so "24;624,296;624"
    // becomes the vertices (24, 624) and (296, 624). The road joins the layout only once all its
    // vertices are read and there are at least two.
    bool readRoad(const SXmlElement& element) {
        if (!named(element))
            return false;
        SLayoutRoad road;
        road.Name = element.attributeOr("Name", "");
        for (const std::string& vertex : split(element.attributeOr("Vertices", ""), ",")) {
            SLayoutPoint point;
            if (!parsePoint(vertex, point))
                return fail(element, "road " + road.Name + ": the vertex \"" + vertex + "\" is no x;y pair");
            road.Vertices.push_back(point);
        }
        if (road.Vertices.size() < 2)
            return fail(element, "road " + road.Name + " needs two vertices or more");
        Layout.Roads.push_back(road);
        return true;
    }

    bool readSprite(const SXmlElement& sprite, std::vector<SLayoutDecor>& decor) {
        SLayoutDecor read;
        read.Frame = sprite.attributeOr("Frame", "");
        if (read.Frame.empty())
            return fail(sprite, "a decor sprite needs a Frame");
        if (!point(sprite, "Position", read.Position))
            return false;
        decor.push_back(read);
        return true;
    }

    bool readLayer(const SXmlElement& layer,
                   const std::string& objectName,
                   const std::string& defaultClass,
                   std::vector<SLayoutGroup>& groups) {
        // The unnamed group goes in first, even if it stays empty, because direct children of the
        // layer are stored through groups.front(). A layer with a direct Tree1 and a group Thicket
        // ends up as the unnamed group with Tree1, then Thicket.
        groups.push_back(SLayoutGroup());
        for (const SXmlElement& element : layer.Children) {
            if (element.Name == "Group") {
                if (!named(element))
                    return false;
                SLayoutGroup group;
                group.Name = element.attributeOr("Name", "");
                // Inside a group a Sprite is decor and anything else must be an object of the
                // layer, so a Group nested in a Group is refused by readObject.
                for (const SXmlElement& member : element.Children) {
                    const bool read = member.Name == "Sprite" ? readSprite(member, group.Decor)
                                                              : readObject(member, objectName, defaultClass, group);
                    if (!read)
                        return false;
                }
                groups.push_back(group);
            } else if (!readObject(element, objectName, defaultClass, groups.front())) {
                return false;
            }
        }
        return true;
    }

    bool readObject(const SXmlElement& element,
                    const std::string& objectName,
                    const std::string& defaultClass,
                    SLayoutGroup& group) {
        if (element.Name != objectName)
            return fail(element, "expected " + objectName + ", not " + element.Name);
        if (!named(element))
            return false;
        SLayoutObject object;
        object.Name = element.attributeOr("Name", "");
        object.Class = element.attributeOr("Class", defaultClass);
        object.Template = element.attributeOr("Template", "");
        object.Line = element.Line;
        object.CutsOff = split(element.attributeOr("CutsOff", ""), "; ,");
        // The group being read has not joined the layout yet.
        bool taken = Layout.find(object.Name) != nullptr;
        for (const SLayoutObject& other : group.Objects)
            taken = taken || other.Name == object.Name;
        // Names must be unique over both layers, because find() returns the first match and could
        // never give the second object. A Tree1 among the buildings therefore rules out a Tree1 on
        // the road.
        if (taken)
            return fail(element, "a second object named " + object.Name);
        if (!point(element, "Position", object.Position))
            return false;
        for (const SXmlElement& child : element.Children) {
            SLayoutPoint at;
            if (child.Name == "Properties") {
                // Assigned, not appended: a later Properties block replaces an earlier one.
                object.Properties = child.Children;
            } else if (child.Name == "Arrival" || child.Name == "Blocked" || child.Name == "Marker") {
                if (!point(child, "At", at))
                    return false;
                if (child.Name == "Arrival")
                    object.Arrivals.push_back(at);
                else if (child.Name == "Blocked")
                    object.Blocked.push_back(at);
                else if (named(child))
                    object.Markers.push_back({child.attributeOr("Name", ""), at});
                else
                    return false;
            } else {
                return fail(child, "unknown element " + child.Name + " in " + object.Name);
            }
        }
        group.Objects.push_back(object);
        return true;
    }

    SLevelLayout& Layout;
    std::string& Error;
};

} // namespace

// Searches the buildings before the on-road objects. The pointer leads into the layout's own
// vectors, so it is valid only until the layout is changed or destroyed.
const SLayoutObject* SLevelLayout::find(const std::string& name) const {
    for (const std::vector<SLayoutGroup>* layer : {&Buildings, &OnRoad})
        for (const SLayoutGroup& group : *layer)
            for (const SLayoutObject& object : group.Objects)
                if (object.Name == name)
                    return &object;
    return nullptr;
}

// The layout is reset only after the XML has parsed: malformed XML leaves the caller's old layout
// as it was, while a later failure leaves a partly filled new one. The reset also keeps a reused
// layout from collecting the roads and groups of two levels.
bool parseLevelLayout(const std::string& text, SLevelLayout& layout, std::string& error) {
    SXmlDocument document;
    if (!parseXml(text, document, error))
        return false;
    layout = SLevelLayout();
    CLayoutReader reader(layout, error);
    return reader.read(document.Root);
}

bool readLevelLayout(const std::string& path, SLevelLayout& layout, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = "cannot read the file";
        return false;
    }
    return parseLevelLayout(text, layout, error);
}

} // namespace assetgen
} // namespace qen
