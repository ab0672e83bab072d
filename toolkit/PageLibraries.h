// The browser libraries and style sheets the layout toolkit's scripts and
// classes need in the page: Bootstrap 4.6, Font Awesome 5, flag icons,
// GSAP, Chart.js 2.9, Raphael with JustGage, ApexCharts, the toolkit's style
// sheet and its callout widget. The application registers them once at
// start, before the server module is made; each is loaded once per page.
#pragma once

namespace toolkit {

void registerPageLibraries();

}  // namespace toolkit
