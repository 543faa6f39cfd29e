// SPDX-License-Identifier: GPL-3.0-or-later
// The reference page is ready when its elements are parsed: it marks that moment under the
// name the program's page uses for its own readiness.
performance.mark("kvotarium-ready");
document.documentElement.dataset.kvotarium = "ready";
