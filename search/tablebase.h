// Glue to the endgame tablebase kit.
#pragma once

void set_tb_path();
void set_tb_cache();
