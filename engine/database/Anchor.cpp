namespace vel_engine_anchor { int anchor = 0; }
