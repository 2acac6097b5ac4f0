#pragma once

// A small family of reflective classes shared by the reflection and property
// table tests: a root with two properties, a derived class adding one and
// starting from another default, a deeper class and an unrelated sibling
// that leaves out and replaces inherited rows.

#include "core/containers/SNameId.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "core/properties/Reflection.h"

namespace qen {
namespace test {

enum ETestWidgetType : u32 {
    ETW_WIDGET = 0,
    ETW_LABEL = 5,
    ETW_BUTTON = 6,
    ETW_PANEL = 9,
};

enum ETestLayout : s32 {
    ETL_NONE = 0,
    ETL_ROW = 1,
    ETL_COLUMN = 2,
};

class TestWidget : public PropertyContainer, public AttributeExchanger {
    QEN_REFLECTIVE_ROOT(TestWidget,
                        ETW_WIDGET,
                        L"TestWidget",
                        QEN_PROPERTY("Visible", setVisible, isVisible).byDefault(true),
                        QEN_PROPERTY("Position", setPosition, getPosition))
    QEN_EXCHANGE_BY_TABLE()

    void setVisible(bool visible) { Visible = visible; }
    bool isVisible() const { return Visible; }

    void setPosition(const core::vector3df& position) {
        Position = position;
        TransformDirty = true;
    }
    const core::vector3df& getPosition() const { return Position; }

    bool Visible = true;
    core::vector3df Position;
    bool TransformDirty = false;
};

class TestLabel : public TestWidget {
    QEN_REFLECTIVE_CLASS(TestLabel,
                         TestWidget,
                         ETW_LABEL,
                         L"TestLabel",
                         QEN_PROPERTY("Visible", setVisible, isVisible).byDefault(false),
                         QEN_PROPERTY_FIELD("Text", Text))
    QEN_EXCHANGE_BY_TABLE()

    // Labels start hidden, unlike other widgets.
    TestLabel() { Visible = false; }

    core::stringw Text;
};

class TestButton : public TestLabel {
    QEN_REFLECTIVE_CLASS(TestButton,
                         TestLabel,
                         ETW_BUTTON,
                         L"TestButton",
                         QEN_PROPERTY_FIELD("Name", Name),
                         QEN_PROPERTY("Tint", setTint, getTint).byDefault(core::color(0xFFFFFFFFu)))
    QEN_EXCHANGE_BY_TABLE()

    void setTint(core::color tint) { Tint = tint; }
    core::color getTint() const { return Tint; }

    SNameId Name;
    core::color Tint = core::color(0xFFFFFFFFu);
};

// Leaves out "Position" and routes "Visible" through its own setter.
class TestPanel : public TestWidget {
    QEN_REFLECTIVE_CLASS(TestPanel,
                         TestWidget,
                         ETW_PANEL,
                         L"TestPanel",
                         QEN_PROPERTY_REMOVED("Position"),
                         QEN_PROPERTY("Layout", setLayout, getLayout).byDefault(ETL_ROW),
                         QEN_PROPERTY("Visible", setShown, isVisible))
    QEN_EXCHANGE_BY_TABLE()

    void setShown(bool shown) {
        Visible = shown;
        ++ShownCalls;
    }

    void setLayout(ETestLayout layout) { Layout = layout; }
    ETestLayout getLayout() const { return Layout; }

    ETestLayout Layout = ETL_ROW;
    u32 ShownCalls = 0;
};

} // namespace test
} // namespace qen
