// The Control Panel's interface to an applet library: the CPL messages, the
// CPLINFO record CPL_INQUIRE fills, and the two entry points a library
// exports by name (CPlApplet, and RunPelora for console mode).
#pragma once
#include <cstdint>

#include "platform/win32/types.h"

using LPARAM = std::intptr_t;
using HWND_CPL = void*;

constexpr UINT CPL_INIT = 1;
constexpr UINT CPL_GETCOUNT = 2;
constexpr UINT CPL_INQUIRE = 3;
constexpr UINT CPL_SELECT = 4;
constexpr UINT CPL_DBLCLK = 5;
constexpr UINT CPL_STOP = 6;
constexpr UINT CPL_EXIT = 7;
constexpr UINT CPL_NEWINQUIRE = 8;

struct CPLINFO {
  int idIcon;
  int idName;
  int idInfo;
  std::intptr_t lData;
};

extern "C" {
using APPLET_PROC = LONG (*)(HWND_CPL hwnd, UINT message, LPARAM lParam1, LPARAM lParam2);
using RUNPELORA_PROC = LONG (*)(DWORD, DWORD, DWORD);
}
