#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "scene/ControlNode.h"
#include "video/textures/AtlasTextureResource.h"

namespace qen {

class CEventControlClickStarted;
class CEventControlClicked;
class CEventControlHoverIn;
class CEventControlHoverOut;
class SliderNode;

// One item of a list: what the element showing it displays and carries.
// Owned by its list, which releases the images and objects with it.
struct SListItem {
    // One text per text part of the element, the first column first.
    core::array<core::stringw> texts;
    // One frame per image part of the element; null for none.
    core::array<core::refptr<AtlasTextureResource>> images;
    // The TemplateName the element showing the item gets (none included).
    SNameId templateName;
    // The state of the element's "CheckBox" part.
    bool checked = false;
    // The element control's Enabled.
    bool enabled = true;
    // Objects the owner may attach to the item.
    core::refptr<CRefCounted> attachedObject;
    core::refptr<CRefCounted> itemData;
};

// The common base of list controls: the items, an invisible container of
// the element nodes that show them (a part node of the list, made here,
// filled by the list class), and the template's parts "Element" (the
// element every element node is copied from, kept hidden), "PrevButton",
// "NextButton" and "Slider" (only a SliderNode), one reference each from
// one template application to the next. It routes events to the parts and
// the elements and maps the child events lists react to onto its own
// handlers, which do nothing here. Not created by name.
class BaseListNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(BaseListNode,
                         ControlNode,
                         14,
                         L"BaseListNode",
                         QEN_PROPERTY_FIELD("Circular", Circular),
                         QEN_PROPERTY("Orientation", setOrientation, getOrientation),
                         QEN_PROPERTY_FIELD("IsSelectWhileListingOn", IsSelectWhileListingOn))
    QEN_NODE_CLONE(BaseListNode)

public:
    // How the elements are laid out.
    enum E_LIST_ORIENTATION : s32 {
        ELO_VERTICAL = 0,
        ELO_HORIZONTAL = 1,
        // A grid filled column by column, then one filled row by row.
        ELO_GRID_BY_COLUMNS = 2,
        ELO_GRID_BY_ROWS = 3,
    };

    explicit BaseListNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
    ~BaseListNode() override;

    // Values other than the four orientations store the vertical one; the
    // elements are rebuilt.
    void setOrientation(s32 orientation);
    s32 getOrientation() const { return Orientation; }
    bool isCircular() const { return Circular; }
    void setCircular(bool circular) { Circular = circular; }
    bool isSelectWhileListingOn() const { return IsSelectWhileListingOn; }
    void setSelectWhileListingOn(bool on) { IsSelectWhileListingOn = on; }
    s32 getSelectedItem() const { return SelectedItem; }

    u32 getItemsCount() const { return items.size(); }
    // The item record, for the owner to fill; null past the items. Changes
    // show at the list's next refresh.
    SListItem* getItem(s32 index) const;
    // The item's fields; none, false, false and the empty name past the
    // items.
    CRefCounted* getItemData(s32 index) const;
    bool isItemEnabled(s32 index) const;
    bool isItemChecked(s32 index) const;
    SNameId getItemTemplateName(s32 index) const;

    // Makes the element nodes; nothing here.
    virtual void rebuildElements() {}

    // The bound parts and the element container; null while absent.
    BaseNode* getElementTemplate() const { return elementTemplate.get(); }
    BaseNode* getPrevButton() const { return prevButton.get(); }
    BaseNode* getNextButton() const { return nextButton.get(); }
    SliderNode* getSlider() const { return slider.get(); }
    BaseNode* getElementContainer() const { return elementContainer; }

    // --- Control operations --------------------------------------------------

    // The control's template, then the parts are bound anew. Only with a
    // scene manager.
    void applyTemplate() override;
    // The children, then the previous and next buttons, the slider (not
    // for keys) and the element nodes, until one takes the event.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // The child events a list reacts to; not handled here.
    virtual bool onChildClickStarted(CEventControlClickStarted* event);
    virtual bool onChildClicked(CEventControlClicked* event);
    virtual bool onChildHovered(CEventControlHoverIn* event);
    virtual bool onChildUnhovered(CEventControlHoverOut* event);
    virtual bool onChildValueChanged(CEventControlValueChanged* event);

    // The element container is a part node: it follows the list's manager,
    // transform and colour here.
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;

    // The control's copy and, from a list, the settings, the selection and
    // a copy of every item (with its own references).
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

protected:
    // The template root, then the elements.
    void collectPartRenderItems(RenderList& list) override;
    // The index of the element node among the container's; -1 for any
    // other node.
    s32 elementIndexOf(const BaseNode* node) const;
    void releaseItems();

    core::array<SListItem*> items;
    s32 SelectedItem = 0;
    s32 columns = 0;
    s32 rows = 0;

private:
    s32 Orientation = ELO_VERTICAL;
    bool Circular = true;
    bool IsSelectWhileListingOn = false;
    // Owned (one reference); never saved or copied.
    BaseNode* elementContainer = nullptr;
    core::refptr<BaseNode> elementTemplate;
    core::refptr<BaseNode> prevButton;
    core::refptr<BaseNode> nextButton;
    core::refptr<SliderNode> slider;
};

} // namespace qen
