// King safety: king zones, shelter and the danger curve.
#pragma once

void init_king_zones();
