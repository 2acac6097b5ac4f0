#pragma once

// The controls inside a running scene manager (see ControlSceneTestSupport),
// with a text node of a fixed layout that needs no font.

#include "controls/BackButtonNode.h"
#include "controls/ButtonNode.h"
#include "controls/CheckBoxNode.h"
#include "controls/EditNode.h"
#include "controls/ProgressBarNode.h"
#include "controls/SliderNode.h"
#include "core/properties/CPropertyData.h"
#include "engine/scene/ControlSceneTestSupport.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace controlstest {

// A text node with a fixed layout: lines end at line feeds (no wrapping),
// every character is kGlyphWidth wide and every line kLineHeight high.
class CaretText : public TextNode {
    QEN_REFLECTIVE_CLASS(CaretText, TextNode, 2101, L"CaretText", QEN_PROPERTY("Text", setTextValue, getText))
    QEN_NODE_CLONE(CaretText)

public:
    static constexpr f32 kGlyphWidth = 10.f;
    static constexpr f32 kLineHeight = 20.f;

    explicit CaretText(const SContentKey& key = SContentKey(),
                       BaseNode* parent = nullptr,
                       SceneManager* manager = nullptr)
        : TextNode(key, parent, manager) {
        layout();
    }

    void setText(const core::stringw& text) override {
        RawText = text;
        layout();
    }
    const core::stringw& getText() const override { return RawText; }
    u32 getLineCount() const override { return static_cast<u32>(Lines.size()); }
    u32 getLineLength(u32 line) const override { return line < Lines.size() ? Lines[line] : 0; }

    void insertCharacter(wchar_t character, s32 line, s32 column) override {
        const s32 at = rawIndex(line, column);
        std::wstring text(RawText.c_str());
        if (at < 0 || at > static_cast<s32>(text.size()))
            return;
        text.insert(static_cast<size_t>(at), 1, character);
        setText(core::stringw(text.c_str()));
    }
    void deleteCharacter(s32 line, s32 column) override {
        const s32 at = rawIndex(line, column);
        std::wstring text(RawText.c_str());
        if (at < 0 || at >= static_cast<s32>(text.size()))
            return;
        text.erase(static_cast<size_t>(at), 1);
        setText(core::stringw(text.c_str()));
    }

    core::rectf getCaretPosition(s32 line, s32 column) const override {
        const f32 left = static_cast<f32>(column) * kGlyphWidth;
        return core::rectf(left, getLineTop(line), left + kGlyphWidth, getLineTop(line) + kLineHeight);
    }
    f32 getLineTop(s32 line) const override { return static_cast<f32>(line) * kLineHeight; }
    f32 getLineLeft(s32) const override { return 0.f; }
    s32 hitTestCharacter(const core::vector2df& point, s32& line, s32& column) const override {
        const s32 row = static_cast<s32>(point.y / kLineHeight);
        if (point.y < 0.f) {
            line = 0;
            column = -1;
            return -1;
        }
        line = std::min(row, static_cast<s32>(Lines.size()) - 1);
        // Before the first character whose middle lies at or right of x.
        const s32 length = static_cast<s32>(Lines[static_cast<size_t>(line)]);
        s32 i = 0;
        while (i < length && (static_cast<f32>(i) + 0.5f) * kGlyphWidth < point.x)
            ++i;
        column = row > line ? length - 1 : i - 1;
        return column + 1;
    }

    bool isHitAt(const core::vector2df& point) const override { return isVisible() && isPointInside(point); }

private:
    void setTextValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

    // Lines 0..line-1 with their line feeds, then the column.
    s32 rawIndex(s32 line, s32 column) const {
        s32 index = column;
        for (s32 i = 0; i < line && i < static_cast<s32>(Lines.size()); ++i)
            index += static_cast<s32>(Lines[static_cast<size_t>(i)]) + 1;
        return index;
    }
    void layout() {
        Lines.assign(1, 0);
        for (u32 i = 0; i < RawText.size(); ++i) {
            if (RawText[i] == L'\n')
                Lines.push_back(0);
            else
                ++Lines.back();
        }
    }

    core::stringw RawText;
    std::vector<u32> Lines;
};

inline void registerControlClasses(CNodeFactory& factory) {
    scenetest::SceneWorld::registerNode<ButtonNode>(&factory);
    scenetest::SceneWorld::registerNode<BackButtonNode>(&factory);
    scenetest::SceneWorld::registerNode<CheckBoxNode>(&factory);
    scenetest::SceneWorld::registerNode<EditNode>(&factory);
    scenetest::SceneWorld::registerNode<SliderNode>(&factory);
    scenetest::SceneWorld::registerNode<ProgressBarNode>(&factory);
    scenetest::SceneWorld::registerNode<CaretText>(&factory);
    scenetest::SceneWorld::registerNode<SpriteNode>(&factory);
}

// A "Bounds" property for the properties of control().
inline std::string bounds(const char* value) {
    return std::string("<vector3d Name=\"Bounds\" Value=\"") + value + "\" />";
}

// A float or int property for the properties of control().
inline std::string floatProperty(const char* name, f32 value) {
    return std::string("<float Name=\"") + name + "\" Value=\"" + std::to_string(value) + "\" />";
}
inline std::string intProperty(const char* name, s32 value) {
    return std::string("<int Name=\"") + name + "\" Value=\"" + std::to_string(value) + "\" />";
}

// A box hit anywhere inside it, named, placed and sized, with `inside`.
inline std::string box(const char* name, const char* position, const char* size, const std::string& inside = "") {
    return scenetest::control("TestHitBox", name, position, bounds(size), inside);
}

// A sprite named, placed and sized, without a frame.
inline std::string sprite(const char* name, const char* position, const char* size) {
    return scenetest::control("SpriteNode", name, position, bounds(size));
}

// A text part named `name` of the given size, with `inside` in it.
inline std::string caretText(const char* name, const char* bounds, const std::string& inside = "") {
    return std::string("<SceneNode Type=\"CaretText\"><Properties><string Name=\"Name\" Value=\"") + name +
           "\" /><vector3d Name=\"Bounds\" Value=\"" + bounds + "\" /></Properties>" + inside + "</SceneNode>";
}

} // namespace controlstest
} // namespace qen
