/*
 * Drives the amount label and progress bar shown over a building. bind looks the parts up, and the
 * setters then write through watched pointers, so a setter whose part is absent changes nothing on
 * screen. The amount is also kept in the struct, which lets a later bind show a value set before
 * the node existed.
 */
#include "game/buildings/GProduceIndicator.h"

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GameNameConstants.h"

#include <utility>

namespace qen {

namespace {

const SNameId kEnable("Enable");
const SNameId kDisable("Disable");

} // namespace

s32 drawInRange(const SIntRange& range) {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    // Leaving here when Max is not above Min also keeps the difference below positive before its
    // cast to u32.
    if (!random || range.Max <= range.Min)
        return range.Min;
    return range.Min + static_cast<s32>(random->randomInRange(0u, static_cast<u32>(range.Max - range.Min)));
}

void GProduceIndicator::bind(ControlNode* node) {
    // Parts of an earlier node are dropped first, so a null node or one without a template root
    // leaves no stale label or bar behind.
    ProgressBar = nullptr;
    AmountText = nullptr;
    Node = node;
    if (!node)
        return;
    if (ControlNode* root = node->getTemplateRoot()) {
        AmountText = nodeCast<TextNode>(root->findChildByName(SNameId("Amount"), 1));
        ProgressBar = nodeCast<BaseProgressBarNode>(root->findChildByName(SNameId("ProgressBar"), 1));
    }
    setAmount(Amount);
    if (BaseProgressBarNode* bar = ProgressBar.get()) {
        bar->setMinValue(0.f);
        bar->setMaxValue(1.f);
        bar->setValue(0.f);
    }
    node->setVisible(false);
    setEnabled(false);
}

void GProduceIndicator::setAmount(s32 amount) {
    Amount = amount;
    if (TextNode* text = AmountText.get())
        text->setText(amount == 0 ? core::stringw() : core::stringw(amount));
}

void GProduceIndicator::setProgress(f32 fraction) {
    // A fraction above 1 is held at the maximum set in bind: 1.2 shows a full bar.
    if (BaseProgressBarNode* bar = ProgressBar.get())
        bar->setValue(fraction > 1.f ? 1.f : fraction);
}

void GProduceIndicator::setEnabled(bool enabled) {
    if (ControlNode* node = Node.get())
        node->setState(enabled ? kEnable : kDisable);
}

void GProduceIndicator::setVisible(bool visible) {
    if (ControlNode* node = Node.get())
        node->setVisible(visible);
}

void GProduceIndicator::chooseRandomResource(const GRandomResourceSpec& spec) {
    using namespace GameNameConstants;
    const std::pair<SNameId, const SIntRange*> ranges[] = {
        {Materials, &spec.MaterialsRange}, {Gold, &spec.GoldRange}, {Stone, &spec.StoneRange}, {Food, &spec.FoodRange}};
    // With Gold 5 to 10 and Food 2 to 2, Gold is drawn first and Food then replaces it with 2.
    // When no range has a positive Max, Resource and Amount keep their former values.
    for (const auto& range : ranges) {
        if (range.second->Max <= 0)
            continue;
        Resource = range.first;
        setAmount(drawInRange(*range.second));
    }
}

} // namespace qen
