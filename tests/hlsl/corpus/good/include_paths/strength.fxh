static const float Strength = 1;
