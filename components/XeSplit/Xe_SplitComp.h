// Xe_SplitComp: the common base of the splitter bar (Xe_Split) and the splitter joint
// (Xe_SplitJoint). A splitter is a thin window on a form that the user drags; the base
// owns that window, the drag state, the properties Border and MoveOnDrag, the mouse
// events, the reaction to moves by script, the process-wide registry through which
// joints find bars, and the binding records that tie a bar to a joint. The drag itself
// (limits, script events, what follows) belongs to the two derived classes, through
// the fifteen operations declared here after those of the component base.
#pragma once

#include <vector>

#include <xeport/windef.h>

#include "XeComCtl/Xe_ComTables.h"
#include "XePlatformLib/Xe_Component.h"
#include "XeBaseLib/Xe_PtrList.h"

class Xe_Split;
class Xe_SplitJoint;
class Xe_SplitWin32;

// Sides of a joint, as its four bar ids and binding records are indexed.
enum : int {
    XE_SPLIT_LEFT = 0,
    XE_SPLIT_TOP = 1,
    XE_SPLIT_RIGHT = 2,
    XE_SPLIT_BOTTOM = 3,
};

// Steps of a drag, as bars and joints pass them to one another.
enum : int {
    XE_SPLIT_BEGIN = 1,
    XE_SPLIT_TRACK = 2, // the drag position changed
    XE_SPLIT_END = 3,
    XE_SPLIT_COMMIT = 4, // the rectangle really changed
    XE_SPLIT_CANCEL = 5,
};

// Bits of the keys word the drag window builds from a mouse message.
enum : int {
    XE_SPLIT_KEY_CTRL = 0x01,
    XE_SPLIT_KEY_ALT = 0x02,
    XE_SPLIT_KEY_SHIFT = 0x04,
    XE_SPLIT_KEY_LBUTTON = 0x10,
    XE_SPLIT_KEY_MBUTTON = 0x20,
    XE_SPLIT_KEY_RBUTTON = 0x40,
};

// Event ids of the splitters' own events.
enum : int {
    XE_SPLIT_EVT_BEGINMOVE = 100,
    XE_SPLIT_EVT_ENDMOVE = 101,
    XE_SPLIT_EVT_MOVING = 102,
    XE_SPLIT_EVT_CANMOVE = 104,
};

// The binding of one bar to one joint. The offsets are measured once, when the joint
// binds the bar; the joint keeps the record of each side and every bound bar a copy.
struct XE_SPLITBIND {
    int side;             // where the bar lies: 0 left, 1 top, 2 right, 3 bottom of the joint
    int gap;              // along the bar, between its near end and the joint's facing edge
    int crossStart;       // across the bar: joint top (sides 0, 2) or left minus the bar's
    int crossEnd;         // across the bar: joint bottom (sides 0, 2) or right minus the bar's
    Xe_SplitJoint* joint; // not owned
    Xe_Split* bar;        // not owned

    void Clear();
    // Fills the offsets of the side from the two rectangles.
    void Measure(int onSide, const RECT& jointRect, const RECT& barRect);
    // The joint rectangle that keeps the offsets for a bar at barRect.
    RECT JointRectFor(const RECT& barRect, const RECT& currentJoint) const;
    // The bar rectangle that keeps the offsets for a joint at jointRect, the bar's far
    // end kept.
    RECT BarRectFor(const RECT& jointRect, const RECT& currentBar) const;
    // The bar tells the joint how it moved; the joint's answer (for the begin step 0
    // refuses the drag).
    int MoveJointFromBar(const RECT& barRect, int step) const;
    // The joint tells the bar; without a bar 1 for the begin step, else 0.
    int MoveBarFromJoint(const RECT& jointRect, int step) const;
};

class Xe_SplitComp : public Xe_Component {
public:
    ~Xe_SplitComp() override;

    // 0 a bar, 1 a joint.
    int GetKind() const { return m_nKind; }

    // ---- the component base's operations the splitters share
    LONG _MoveWindow(int left, int top, int width, int height) override;
    LONG OnDestroyComponent() override;
    LONG OnSetFocus() override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG GetDefaultBorderValue(Xe_WString& border) override;

    // ---- the fifteen operations of the splitters, in their order
    // Writes the proposal corrected to the limits into out; 1 when nothing was
    // corrected.
    virtual int LimitMoveRect(const RECT& oldRect, const RECT& proposed, RECT& out) = 0;
    // Moves whatever follows after the rectangle changed.
    virtual int OnRectMoved(const RECT& oldRect, const RECT& newRect) = 0;
    // 1 when a drag starts.
    virtual int BeginDrag(int x, int y) = 0;
    virtual int DragTo(int x, int y) = 0;
    virtual int EndDrag(int x, int y) = 0;
    virtual void OnLButtonDown(int x, int y, int keys);
    virtual int OnLButtonUp(int x, int y, int keys);
    virtual void OnLButtonDblClk(int x, int y, int keys);
    virtual void OnRButtonDown(int x, int y, int keys);
    virtual void OnRButtonUp(int x, int y, int keys);
    virtual void OnMButtonDown(int x, int y, int keys);
    virtual void OnMButtonUp(int x, int y, int keys);
    virtual int OnMouseMove(int x, int y, int keys);
    virtual int OnMouseLeave();
    // A joint asks a bar to follow; 0 here, the bar answers.
    virtual int OnJointMove(Xe_SplitJoint* joint, const RECT& rect, int step);

    // ---- script members shared by both tables
    XE_COM_DECLARE_SET(Border);
    XE_COM_DECLARE_GET(MoveOnDrag);
    XE_COM_DECLARE_SET(MoveOnDrag);
    XE_COM_DECLARE_METHOD(Click);

    // ---- what the drag window reads
    Xe_SplitWin32* GetDragWnd() const { return m_pDragWnd; }
    bool IsSplitDragging() const { return m_bSplitDragging; }
    bool GetMoveOnDrag() const { return m_bMoveOnDrag; }
    // Neither initialising nor in design mode: the window takes mouse input.
    bool TakesInput() const { return !IsInit() && !IsDesignTime(); }
    // The form's window, parent of the drag window.
    HWND GetFormWnd();

    // ---- binding records of a bar: copies of the records of the joints bound to it
    // The index of the record of that joint, -1 when none.
    int FindJointBinding(const Xe_SplitJoint* joint) const;
    // Adds a copy unless the joint has one already; the index.
    int AddJointBinding(const XE_SPLITBIND& record);
    // Removes and deletes the record of that joint.
    void RemoveJointBinding(const Xe_SplitComp* joint);
    int GetJointBindingCount() const { return m_jointBindings.Count(); }
    const XE_SPLITBIND* GetJointBinding(int index) const {
        return static_cast<const XE_SPLITBIND*>(m_jointBindings.Items(index));
    }

    // ---- the registry of every splitter made and not yet destroyed, process-wide.
    // Forms on several user-interface threads use it at once: a lock is held for the
    // list operations only, and walks go over a copy of the entries of one form, which
    // belong to the calling thread.
    // The first registered bar (kind 0) or joint (kind 1) of the form with the id
    // (without regard to case), or null.
    static Xe_SplitComp* FindRegistered(Xe_Container* form, const Xe_WString& id, int kind);
    // Whether the splitter is registered now.
    static bool IsRegistered(const Xe_SplitComp* splitter);
    // The registered splitters of the form of one kind, in registration order.
    static std::vector<Xe_SplitComp*> RegisteredOf(Xe_Container* form, int kind);

protected:
    explicit Xe_SplitComp(int kind);

    // Creates the drag window over the component's rectangle as a child of the form's
    // window, lets the component base adopt it and registers the splitter; null when
    // the window cannot be made (nothing is registered then).
    CWnd* CreateDragWindow(int controlId);
    // Appends the splitter to the registry; a new bar binds to the joints of its form
    // that name it.
    void Register();
    // Removes the splitter: the joints of its form forget a bar, the bars of its form
    // forget a joint. Nothing when it is not registered.
    void Unregister();

    // A change refused while a drag runs: 0x83b01030 with the property name.
    LONG RefuseDuringDrag(const WCHAR* property);
    // Reports a coded message in system-log mode unless the DisableWarning setting is on.
    void Warn(int code, const Xe_WString& first);
    void Warn(int code, const Xe_WString& first, const Xe_WString& second);

    // ---- the drag steps both kinds share
    // The centres reported to scripts: along the moving axis for a bar, both for a
    // joint.
    void AddCentres(Xe_VariantList& args, const RECT& rect);
    // Fires the event with the list and a result; true when the handler refused
    // ("FALSE" or "0").
    bool Refused(int eventId, const Xe_VariantList& args);
    // Fires OnBeginMove (centres and spot) when handled; on success the drag runs and,
    // without MoveOnDrag, the tracking rectangle is shown. 1, or 0 when refused.
    int CommonBegin();
    // Tracking from a reference rectangle to a proposal: 0 without a drag or when the
    // limited proposal equals the reference; else OnMoving fires (centres and their
    // change from the reference), the tracking rectangle follows (without MoveOnDrag)
    // and 1. limited receives the limited proposal.
    int Track(const RECT& reference, const RECT& proposal, RECT& limited);
    // Ending from a reference to a proposal: the drag ends, OnEndMove fires as OnMoving
    // does; 1 when the limited proposal differs from the component's rectangle.
    int Ending(const RECT& reference, const RECT& proposal, RECT& limited);
    // What a drag step is measured from: the component's rectangle with MoveOnDrag, else
    // the tracking rectangle.
    RECT Reference() const { return m_bMoveOnDrag ? m_rect : m_trackRect; }
    // Stops a drag: dragging off and the tracking rectangle gone.
    void StopDrag();
    // A move from the component's rectangle to a proposal, asked of CanMove and told to
    // OnMove: 1 with the rectangle to move to in result, 0 when nothing moves.
    int TryMove(const RECT& proposal, RECT& result);
    // Tries the move and, when it succeeds, moves the component there.
    int MoveByTry(const RECT& proposal);
    // The tracking rectangle on the display: shown at m_trackRect, hidden, or moved to
    // another place in one step. Each knows whether it is shown, so that inverting
    // twice never leaves a mark.
    void TrackingOn();
    void TrackingOff();
    void TrackingMove(const RECT& to);
    // The proposal: the component's rectangle shifted by the mouse's way from the spot
    // (along the bar's axis, or both for a joint).
    RECT DragProposal(int x, int y);

    int m_nKind;
    Xe_SplitWin32* m_pDragWnd = nullptr; // owned
    bool m_bInOwnMove = false;
    bool m_bInCanMove = false;
    bool m_bInOnMove = false;
    bool m_bSplitDragging = false;
    RECT m_trackRect{0, 0, 0, 0};
    bool m_bTrackShown = false;
    int m_nSpotX = 0;
    int m_nSpotY = 0;
    bool m_bBindingBusy = false;
    int m_nPressX = 0;
    int m_nPressY = 0;
    Xe_PtrList m_jointBindings; // XE_SPLITBIND copies, owned
    bool m_bMoveOnDrag = false;

private:
    void DeleteJointBindings();
    void DestroyDragWindow();
    // The Windows mouse-key flags of a keys word (Alt has none).
    static UINT MouseKeys(int keys);
};
