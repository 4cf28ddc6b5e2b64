// SPDX-License-Identifier: MIT
// The browser's host, for the web program's entry: the backend over the page's imports, and a
// trace that goes to the browser's console.
#pragma once

#include <cstdio>

#include "backend.hpp"

namespace web {

// The one backend of the page; the program binds the core to it.
platform::backend& host_backend();
// A stream whose lines go to the page's console (the page shows them with ?trace=1).
std::FILE* open_trace();

}  // namespace web
