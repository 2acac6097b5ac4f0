#pragma once

#include "core/containers/String.h"
#include "core/refptr.h"
#include "scene/ControlNode.h"

namespace qen {

// The plain push button: a control carrying a caption (raw, with dictionary
// keys) that it shows through the "Text" part of its template. Clicking,
// focus and visual states are the control's. Holds its text part with a
// reference while one is bound.
class ButtonNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(ButtonNode, ControlNode, 10, L"ButtonNode", QEN_PROPERTY("Text", setText, getText))
    QEN_NODE_CLONE(ButtonNode)

public:
    explicit ButtonNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
    ~ButtonNode() override;

    // Stores the caption and hands it to the bound text part.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return Text; }

protected:
    // The part showing the caption; null while none is bound. Bound when
    // the template is applied.
    void bindTextPart(BaseNode* part);
    BaseNode* getTextPart() const { return textPart.get(); }

private:
    core::stringw Text;
    core::refptr<BaseNode> textPart;
};

} // namespace qen
