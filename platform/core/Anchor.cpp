namespace vel_platform_anchor { int anchor = 0; }
