// A component as a source and a target of OLE drag and drop, and the forwarding of
// user actions to the application's action recorder.
#include <xeport/clipboard.h>
#include <xeport/globalmem.h>
#include <xeport/oleidl.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_Component.h"
#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_OleDragDrop.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"

namespace {

// The event FireOnDragEvent checks for a handler and then fires; the handler's answer supplies the
// data object that XeDoDragDrop hands to OLE.
constexpr int kOnDrag = 99935;

// The format, the six keys' state at this moment, in the order scripts get them.
LONG Down(int vk) {
    // The high bit tells whether the key is down at the moment of the call; the low bits are
    // masked off, so the result is exactly 1 or 0.
    return (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0;
}

Xe_Variant KeyStates() {
    // Handlers receive these states by position, so the order must stay: left, middle and right
    // button, then Shift, Ctrl, Alt. A left drag with Ctrl held gives 1, 0, 0, 0, 1, 0.
    static const int kKeys[] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU};
    Xe_VariantList keys;
    for (int vk : kKeys) keys.Add(Xe_Variant(Down(vk)));
    Xe_Variant value;
    value = keys;
    return value;
}

// The drag data object a script value holds, or null.
Xe_DragDataObject* DragDataOf(Xe_Variant& value) {
    if (value.vt != XE_VAR_OBJECT) return nullptr;
    Xe_ObjectHolder* holder = value.GetObjectW();
    Xe_Object* object = holder ? holder->GetObjectW() : nullptr;
    // The ID comparison ignores case and screens out other script objects; the cast below still
    // yields null if an object with that ID has another type.
    if (!object || object->GetID().CompareNoCase(u"dragDataObject") != 0) return nullptr;
    return dynamic_cast<Xe_DragDataObject*>(object);
}

// The bit count rounded up to one a device-independent bitmap can have.
WORD RoundedBitCount(WORD bits) {
    // Each test takes the smallest depth that fits: 12 bits becomes 16, and anything above 24
    // becomes 32.
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
}

} // namespace

// ---- properties

LONG Xe_Component::get_DragMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDragMode;
    return 0;
}

LONG Xe_Component::get_DropMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDropMode;
    return 0;
}

LONG Xe_Component::get_DragImageID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDragImageID;
    return 0;
}

// After the first creation phase the window is registered or revoked as the modes
// say; before it the first creation phase does it once the window exists.
static void ApplyDragDropModes(Xe_Component* self) {
    if (self->IsInit()) return;
    HWND hwnd = self->GetHandle();
    // Either mode alone is enough to register the window. The target goes when both modes are off,
    // and also when a mode is on but there is no window handle.
    if ((self->GetDragMode() || self->GetDropMode()) && hwnd)
        self->InitDragDrop(hwnd, self);
    else if (self->GetDropTarget())
        self->DestroyDragDrop();
}

// The modes are applied even if the value did not change; InitDragDrop returns early for a
// component that already has a target, so repeating the call does not register twice.
LONG Xe_Component::set_DragMode(const Xe_VariantList*, const Xe_Variant& value) {
    const int mode = XeComponentTruth(value.ToString());
    if (mode != m_bDragMode) m_bDragMode = mode;
    ApplyDragDropModes(this);
    return 0;
}

LONG Xe_Component::set_DropMode(const Xe_VariantList*, const Xe_Variant& value) {
    const int mode = XeComponentTruth(value.ToString());
    if (mode != m_bDropMode) m_bDropMode = mode;
    ApplyDragDropModes(this);
    return 0;
}

LONG Xe_Component::set_DragImageID(const Xe_VariantList*, const Xe_Variant& value) {
    m_strDragImageID = value.ToString();
    // An image id names an image of the application, never a file.
    const int dot = m_strDragImageID.Find(u'.');
    // A dot is refused only when something follows it: in "logo.png" the dot is at 4 and 5 < 8, so
    // the call fails, while "logo." gives 5 < 5 and passes.
    if (dot >= 0 && dot + 1 < m_strDragImageID.GetLength()) return -1;
    if (m_hDragBitmap && m_pContainer) m_pContainer->DestroyBitmap(m_hDragBitmap);
    m_hDragBitmap = nullptr;
    if (!m_strDragImageID.IsEmpty() && m_pContainer)
        m_hDragBitmap = m_pContainer->CreateBitmap(m_strDragImageID);
    return 0;
}

// ---- drop target

int Xe_Component::InitDragDrop(HWND hwnd, Xe_Component* component) {
    // Design time and an existing target both count as success, so 0 is returned only when the
    // registration itself fails.
    if (m_bDesignTime || m_pDropTarget) return 1;
    auto* target = new Xe_IDropTarget(hwnd, component);
    // This reference belongs to the component: it is released below if registration fails,
    // otherwise in DestroyDragDrop.
    target->AddRef();
    if (FAILED(RegisterDragDrop(hwnd, target))) {
        target->Release();
        return 0;
    }
    m_pDropTarget = target;
    const CLIPFORMAT formats[] = {CF_TEXT, CF_UNICODETEXT, Xe_DragDataObject::GetCsvFormat(),
                                  CF_HDROP};
    for (CLIPFORMAT format : formats)
        target->AddAcceptedFormat(FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return 1;
}

void Xe_Component::DestroyDragDrop() {
    if (!m_pDropTarget) return;
    // Revoking makes OLE give up its own reference to the target; the release after it gives up
    // the one taken in InitDragDrop. Clearing the pointer lets InitDragDrop register again.
    RevokeDragDrop(m_pDropTarget->GetHwnd());
    m_pDropTarget->Release();
    m_pDropTarget = nullptr;
}

// ---- drag source

int Xe_Component::FireOnDragEvent(POINT point) {
    // Returns 1 when the handler answered with a drag data object, whatever became of the drop,
    // and 0 when there is no window, drag mode, handler or such object.
    HWND hwnd = GetHandle();
    if (!hwnd || !m_bDragMode || !IsHandledEvent(kOnDrag)) return 0;
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)point.x));
    args.Add(Xe_Variant((LONG)point.y));
    args.Add(KeyStates());
    // The handler gets the point in client coordinates as its first two arguments; only
    // GetExtraDropArgument is given the screen position.
    POINT screen = point;
    ClientToScreen(hwnd, &screen);
    GetExtraDropArgument(args, screen);
    Xe_Variant answer;
    FireEvent(kOnDrag, &args, &answer);
    Xe_DragDataObject* data = DragDataOf(answer);
    if (!data) return 0;
    // XeDoDragDrop refuses to start while this flag is set and leaves it set when it ends, so it
    // must be cleared before each drag.
    m_bDragging = 0;
    XeDoDragDrop(data);
    return 1;
}

void Xe_Component::XeDoDragDrop(Xe_DragDataObject* data) {
    if (!m_bDragMode || m_bDragging || !data || !data->GetDataObject()) return;
    // The script may drop its value while the drag runs.
    data->AddRef();
    if (m_hDragBitmap) {
        CDragSourceHelper helper;
        // The helper takes ownership of the bitmap it accepts, so it is given a fresh copy and
        // m_hDragBitmap stays with the component for the next drag.
        if (HBITMAP image = GetDragImage()) {
            BITMAP info{};
            GetObjectW(image, sizeof info, &info);
            POINT offset{0, 0};
            RECT area{0, 0, info.bmWidth, info.bmHeight};
            // The helper keeps the image it takes; without a helper it is ours.
            if (FAILED(helper.InitializeFromBitmap(image, offset, area, data->GetDataObject(),
                                                   GetSysColor(COLOR_WINDOW))))
                DeleteObject(image);
        }
    }
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    // DoDragDrop does not return until the drop or cancel, so the drag source is published just
    // for that time and withdrawn right after.
    if (manager) manager->m_pDragSource = this;
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data->GetDataObject(), data->GetDropSource(),
               DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    if (manager) manager->m_pDragSource = nullptr;
    m_bDragging = 1;
    data->Release();
}

// Copies m_hDragBitmap by reading its pixels into a device-independent buffer and building a new
// bitmap from them. The caller owns the result; null means there is no image or a step failed.
HBITMAP Xe_Component::GetDragImage() {
    if (!m_hDragBitmap) return nullptr;
    BITMAPINFO* info = CreateBitmapInfoStruct(m_hDragBitmap);
    if (!info) return nullptr;
    HBITMAP copy = nullptr;
    HWND hwnd = GetHandle();
    HDC dc = GetDC(hwnd);
    // GMEM_FIXED makes the returned handle the memory address itself, which is why it is passed as
    // the pixel buffer without locking.
    HGLOBAL bits = GlobalAlloc(GMEM_FIXED, info->bmiHeader.biSizeImage);
    if (bits &&
        GetDIBits(dc, m_hDragBitmap, 0, (UINT)info->bmiHeader.biHeight, bits, info, DIB_RGB_COLORS))
        copy = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (bits) GlobalFree(bits);
    ReleaseDC(hwnd, dc);
    LocalFree(info);
    return copy;
}

// The caller must free the result with LocalFree, as GetDragImage does.
BITMAPINFO* Xe_Component::CreateBitmapInfoStruct(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) return nullptr;
    const WORD bits = RoundedBitCount((WORD)(bm.bmPlanes * bm.bmBitsPixel));
    // Depths below 24 need room for a colour table behind the header, 256 entries at 8 bits; from
    // 24 bits up the pixels hold their colours directly.
    const DWORD colours = bits < 24 ? 1u << bits : 0;
    auto* info =
        (BITMAPINFO*)LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
    if (!info) return nullptr;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = bm.bmPlanes;
    h.biBitCount = bm.bmBitsPixel;
    h.biCompression = BI_RGB;
    // Rows of a device-independent bitmap are padded to 4 bytes. With 24 bits and a width of 10,
    // 240 + 31 = 271 is cut to 256 bits, so a row takes 32 bytes rather than 30.
    h.biSizeImage = (DWORD)(((bits * bm.bmWidth + 31) & ~31) / 8 * bm.bmHeight);
    h.biClrImportant = 0;
    if (colours) h.biClrUsed = colours;
    return info;
}

void Xe_Component::GetExtraDropArgument(Xe_VariantList&, POINT) {}

// ---- action recording

int Xe_Component::IsRecording() {
    // Without a container or a platform global there is no recorder to ask, and the answer is 0.
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    return global ? global->IsRecording() : 0;
}

LONG Xe_Component::Record(Xe_Component* component, const Xe_WString& action,
                          const Xe_VariantList* args) {
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    if (!global) return -1;
    // A null component means the action is recorded as this component's own.
    return global->Record(component ? component : this, action, args);
}

LONG Xe_Component::Record(const Xe_WString& action, const Xe_VariantList* args) {
    return Record(this, action, args);
}
