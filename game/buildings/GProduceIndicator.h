#pragma once

#include "controls/BaseProgressBarNode.h"
#include "core/Types.h"
#include "core/containers/SNameId.h"
#include "game/app/GConfigText.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

struct GRandomResourceSpec;

// A value in [Min, Max] from the engine's random generator; Min for an
// empty range.
s32 drawInRange(const SIntRange& range);

// The indicator over a production building: its control (the template's
// "ProduceProgressBar") with the amount text "Amount" and the progress bar
// "ProgressBar" of that control's look. Every part may be missing.
struct GProduceIndicator {
    SNameId Resource;
    s32 Amount = 0;
    NodeWatchPtr<ControlNode> Node;
    NodeWatchPtr<TextNode> AmountText;
    NodeWatchPtr<BaseProgressBarNode> ProgressBar;

    // Watches the node and its parts; the bar empty, the node hidden and
    // disabled.
    void bind(ControlNode* node);
    // Shows the amount; 0 shows nothing.
    void setAmount(s32 amount);
    void setProgress(f32 fraction);
    void setEnabled(bool enabled);
    void setVisible(bool visible);
    // For every positive range (Materials, Gold, Stone, Food) the resource
    // becomes that one with an amount drawn from it: the last one wins.
    void chooseRandomResource(const GRandomResourceSpec& spec);
};

} // namespace qen
