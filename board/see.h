// Static exchange evaluation through a precomputed table.
#pragma once

void init_see_table();
