// Time clock library anchor
