#pragma once
// The Linux provider: the real terminal, files, drives, printer and processes.

#include "platform/platform.h"

namespace kova::linux_provider {}  // namespace kova::linux_provider
