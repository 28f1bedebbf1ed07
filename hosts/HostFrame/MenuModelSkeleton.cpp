// Placeholder bodies of the menu model until it is built.
#include "XeMenus.h"

Xe_Menu::~Xe_Menu() {}
void Xe_MenuItem::Assign(const Xe_MenuItem*) {}
Xe_MenuHandler::Xe_MenuHandler() : m_items(nullptr, 0) {}
Xe_MenuHandler::~Xe_MenuHandler() {}
void Xe_MenuHandler::SetMenuElement(LPDISPATCH) {}
int Xe_MenuHandler::LoadMenu(Xe_Menu&, LPDISPATCH) {
    return 0;
}
void Xe_MenuHandler::Clear() {}
