// Names of the framework classes that declarations hold by pointer only. The
// window object itself comes with the framework layer; nothing here has a body.
#pragma once

class CWnd;
