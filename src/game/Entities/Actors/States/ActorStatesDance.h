#pragma once
// The dance, side-step, disabled and cutscene states' neighbours: the attack
// state names that travel as numbers.

enum AttackStateNameEnum {
    ASN_None = 0,
    ASN_Blade_Attack_1A = 1,
    ASN_Blade_Attack_2A = 2,
    ASN_Blade_Attack_3A = 3,
    ASN_Blade_Attack_3B = 4,
    ASN_Blade_Attack_4A = 5,  // named "Blade_Attack_4B"
    ASN_Sprint_Attack = 6,
    ASN_Jump_Attack_End = 7,
    ASN_JumpSlice = 8,
    ASN_JumpKill = 9,
    ASN_Spin_Attack = 10,
    ASN_Slide_Attack_1A = 11,
    ASN_Slide_Attack_1B = 12,
};

// The attack state's number by its name, without regard to case; 0 for null
// or an unknown name.
int ConvertASNToEnum(const char* name);
