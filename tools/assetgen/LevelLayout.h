#pragma once

// The hand-written layout of one level (content/levels/<folder>/layout.xml):
// the walk grid, the road splines, the building places in their groups, the
// on-road locations with the cells they block and the targets they are meant
// to cut off from the camp, the decor, and the level's configuration. Every
// point is given in level coordinates; the level command writes markers
// local to their object.
//
//   <LevelLayout Atlas="Level1">
//     <Grid Bounds="1024;768" CellSize="32"/>
//     <Stage Name="S1"/>
//     <Road Name="R1" Vertices="24;624,296;624"/>
//     <Buildings><Group Name="G1">
//       <Place Name="Camp" Class="GMajorOfficeNode" Template="Camp1" Position="200;456">
//         <Arrival At="296;624"/><Marker Name="SourcePoint" At="24;624"/>
//       </Place>
//     </Group></Buildings>
//     <OnRoadLocations>
//       <Location Name="Tree1" Template="Tree" Position="512;392" CutsOff="GardenA">
//         <Blocked At="560;416"/><Arrival At="560;496"/>
//         <Properties>(typed values, copied as written)</Properties>
//       </Location>
//       <Group Name="Thicket">(locations, and Sprite decor revealed with them)</Group>
//     </OnRoadLocations>
//     <Decor><Sprite Frame="Level1/bush" Position="40;500"/></Decor>
//     <Level>(LevelConfiguration.xml, copied as written)</Level>
//   </LevelLayout>

#include "tools/assetgen/XmlDom.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

struct SLayoutPoint {
    double X = 0, Y = 0;
};

struct SLayoutRoad {
    std::string Name;
    std::vector<SLayoutPoint> Vertices;
};

struct SLayoutMarker {
    std::string Name;
    SLayoutPoint At;
};

struct SLayoutObject {
    std::string Name;
    std::string Class;
    std::string Template;
    SLayoutPoint Position;
    std::vector<SLayoutPoint> Arrivals;
    std::vector<SLayoutPoint> Blocked;
    std::vector<SLayoutMarker> Markers;
    std::vector<std::string> CutsOff;
    // Typed value elements, copied into the node's Properties.
    std::vector<SXmlElement> Properties;
    int Line = 0;
};

struct SLayoutDecor {
    std::string Frame;
    SLayoutPoint Position;
};

// A group node of places or locations, with the decor shown and hidden
// with them; the unnamed group stands for the direct children of the layer.
struct SLayoutGroup {
    std::string Name;
    std::vector<SLayoutObject> Objects;
    std::vector<SLayoutDecor> Decor;
};

struct SLevelLayout {
    std::string Atlas;
    double GridWidth = 1024, GridHeight = 768, CellSize = 32;
    std::vector<std::string> Stages;
    std::vector<SLayoutRoad> Roads;
    std::vector<SLayoutGroup> Buildings;
    std::vector<SLayoutGroup> OnRoad;
    std::vector<SLayoutDecor> Decor;
    SXmlElement Configuration;
    bool HasConfiguration = false;

    // The object of that name, or null.
    const SLayoutObject* find(const std::string& name) const;
};

// False (with `error` naming the line) on a layout that is not well-formed
// or lacks a name, a position or a road's second vertex.
bool parseLevelLayout(const std::string& text, SLevelLayout& layout, std::string& error);
bool readLevelLayout(const std::string& path, SLevelLayout& layout, std::string& error);

} // namespace assetgen
} // namespace qen
