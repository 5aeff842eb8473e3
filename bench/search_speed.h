// Search speed: quiescence searches and fixed-depth searches of fixed
// positions from cleared tables, with the total node count as a signature.
#pragma once

void bench_search_speed();
