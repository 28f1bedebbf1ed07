// The form window's popup menus from a dataset: finding the component the menu opens at,
// reading the rows, tracking the menu modally and calling the script with the choice.
#include <xeport/menu.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormPopupMenu.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

const char kSource[] = "windows\\Xe_FormPopupMenu";
const int kNoComponent = XE_MSG_NO_TARGET_COMPONENT;
const int kNoDataset = XE_MSG_NO_DATASET;
const int kNoColumn = XE_MSG_NO_COLUMN;

// Messages reach the system log only while the form is in system log mode; otherwise the problem
// passes silently and the caller just returns. The texts after the line number end with a typed
// null pointer, so one more text must go in front of it.
void Report(Xe_Form& form, int code, const WCHAR* first, const WCHAR* second = nullptr) {
    if (!form.IsSystemLogMode()) return;
    Xe_Result report;
    if (second)
        report.AddMsg(code, kSource, __LINE__, first, second, (const WCHAR*)nullptr);
    else
        report.AddMsg(code, kSource, __LINE__, first, (const WCHAR*)nullptr);
    form.OnSystemError(report);
}

// Follows a chain of references to the value at its end. A reference without a target is returned
// as it is, still of the reference type, so callers must expect that kind too. The result points
// into the argument or what it refers to; callers that keep it make a copy.
const Xe_Variant& Deref(const Xe_Variant& value) {
    const Xe_Variant* v = &value;
    while (v->vt == XE_VAR_REFERENCE && v->GetConstReference()) v = v->GetConstReference();
    return *v;
}

// The column index of a named column; -1 for a column not used, -2 for an unknown one.
int Column(const Xe_Dataset& dataset, const Xe_WString& id) {
    if (id.IsEmpty()) return -1;
    // The two negative answers must stay apart: an unnamed column reads as empty, while an unknown
    // name stops the menu with a message.
    const int index = dataset.GetColIndex(id);
    return index >= 0 ? index : -2;
}

// A column that is not used (-1) has a null cell, which the two readers below turn into an empty
// text or 0. Without a level column every row therefore has level 0 and the menu is flat.
const Xe_Variant* Cell(const Xe_Dataset& dataset, int row, int column) {
    return column >= 0 ? dataset.GetColumn(row, column) : nullptr;
}

Xe_WString CellText(const Xe_Dataset& dataset, int row, int column) {
    const Xe_Variant* v = Cell(dataset, row, column);
    return v ? v->ToString() : Xe_WString();
}

int CellInteger(const Xe_Dataset& dataset, int row, int column) {
    const Xe_Variant* v = Cell(dataset, row, column);
    return v ? (int)v->ToInteger() : 0;
}

} // namespace

// The position is in client coordinates of the component's window. The object is a component, its
// id, or an array of that and an option text; row and cell are not used here but handed on to the
// callback.
void Xe_FormWin32::TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                                  const Xe_WString& idColumn, const Xe_WString& textColumn,
                                  const Xe_WString& statusColumn, const Xe_WString& imageColumn,
                                  int x, int y, const Xe_WString& callback,
                                  const Xe_Variant& object, int row, int cell) {
    // The code after the menu has run works with this copy and other locals and reads no member,
    // because this window may be destroyed along with its form by then.
    Xe_Form* form = m_pForm;
    if (!form) return;

    Xe_Variant target = Deref(object);
    Xe_WString options;
    if (target.vt == XE_VAR_ARRAY) {
        const Xe_VariantList* items = target.GetConstArray();
        Xe_Variant first;
        if (items && items->Count() > 0) first = Deref(*items->GetItem(0));
        if (items && items->Count() > 1) options = Deref(*items->GetItem(1)).ToString();
        // Both entries are copied out before this, since items points into the value overwritten
        // here. An empty array leaves a fresh variant, which ends in the message for a missing
        // component.
        target = first;
    }

    Xe_Component* component = nullptr;
    if (target.vt == XE_VAR_OBJECT) {
        const Xe_ObjectHolder* holder = target.GetConstObject();
        component = holder ? dynamic_cast<Xe_Component*>(holder->GetComponent()) : nullptr;
    } else if (target.vt == XE_VAR_STRING) {
        Xe_ComponentWrapper* wrapper = form->FindComponent(target.ToString());
        component = wrapper ? wrapper->GetComponent() : nullptr;
    } else {
        Report(*form, kNoComponent, target.ToString());
        return;
    }
    // An object that is no component, or an id the form does not know, ends here without a
    // message; a value of another kind was reported above.
    if (!component) return;

    Xe_DatasetComp* datasetComp = form->GetDatasetComp(datasetId);
    Xe_Dataset* dataset = datasetComp ? datasetComp->GetSafeDataset() : nullptr;
    if (!dataset) {
        Report(*form, kNoDataset, datasetId);
        return;
    }

    // The order is level, id, text, status, image, and the row loop below relies on these
    // positions. Names are checked before a menu or bitmap exists, so the early returns have
    // nothing to release.
    int columns[5];
    const Xe_WString* names[5] = {&levelColumn, &idColumn, &textColumn, &statusColumn,
                                  &imageColumn};
    for (int i = 0; i < 5; ++i) {
        columns[i] = Column(*dataset, *names[i]);
        if (columns[i] == -2) {
            Report(*form, kNoColumn, datasetId, *names[i]);
            return;
        }
    }

    HWND owner = component->GetHandle();
    Xe_PopupMenuPlacement placement = Xe_PopupMenuBuilder::Placement(options);
    TPMPARAMS exclusion{};
    if (placement.exclude) {
        POINT at{x, y};
        ::ClientToScreen(owner, &at);
        exclusion.cbSize = sizeof exclusion;
        // The rectangle to keep clear starts at the menu's own point, in screen coordinates. With
        // the client origin at (100, 200), x 10, y 20, width 80 and height 24 it is (110, 220,
        // 190, 244).
        exclusion.rcExclude = RECT{at.x, at.y, at.x + placement.width, at.y + placement.height};
    }

    std::vector<Xe_PopupMenuRow> rows;
    const int count = dataset->GetRowCount();
    rows.reserve(count > 0 ? (size_t)count : 0);
    for (int r = 0; r < count; ++r) {
        Xe_PopupMenuRow item;
        item.level = CellInteger(*dataset, r, columns[0]);
        item.id = CellInteger(*dataset, r, columns[1]);
        item.text = CellText(*dataset, r, columns[2]);
        item.state = Xe_PopupMenuBuilder::StatusState(CellText(*dataset, r, columns[3]));
        item.image = CellText(*dataset, r, columns[4]);
        rows.push_back(item);
    }
    Xe_PopupMenu menu = Xe_PopupMenuBuilder::Build(
        rows, [form](const Xe_WString& image) { return form->CreateBitmap(image); });

    POINT at{x, y};
    ::ClientToScreen(owner, &at);
    // Serial and global are read while the form surely exists. The serial ties the later check to
    // this very form rather than to its address.
    const ULONGLONG serial = form->GetSerial();
    Xe_PlatformGlobal* global = form->GetPlatformGlobal();
    // The result is read as the id of the chosen item, which needs TPM_RETURNCMD among the flags
    // the placement starts with. 0 stands for a menu closed without a choice, so a row with id 0
    // does not lead to the callback.
    const int chosen = (int)TrackPopupMenuEx(menu.root, placement.flags, at.x, at.y, owner,
                                             placement.exclude ? &exclusion : nullptr);

    // The menu's own loop dispatches everything queued: the form may be gone by now.
    const bool live = Xe_Object::IsValid(form, serial) != 0;
    if (live && chosen != 0) {
        if (Xe_Script* script = form->GetScript()) {
            if (Xe_ScriptFunc* function = script->GetFunc(callback)) {
                // The callback gets the component as the caller named it, then the chosen id, row
                // and cell. It may end the form as well, hence the second validity check after it.
                Xe_VariantList args;
                args.Add(target);
                args.Add(Xe_Variant((LONG)chosen));
                args.Add(Xe_Variant((LONG)row));
                args.Add(Xe_Variant((LONG)cell));
                Xe_Variant result;
                function->ExecFunc(&args, result);
            }
        }
    }
    // A form gone meanwhile took its own images along; the application's are still
    // counted and get their references back.
    const bool stillLive = live && Xe_Object::IsValid(form, serial) != 0;
    // Runs whether or not something was chosen and whether or not the form survived, since the
    // menus belong to this call.
    Xe_PopupMenuBuilder::Destroy(menu, [&](HBITMAP bitmap) {
        if (stillLive) {
            form->DestroyBitmap(bitmap);
        } else if (global && Xe_Object::IsValid(global) && global->GetImageList()) {
            global->GetImageList()->DestroyBitmap(bitmap);
        }
    });
}
