// Ids of the program's own message icons; each stands for the system icon named beside it.
#pragma once

#define IDI_OWN_APPLICATION 32768  // IDI_APPLICATION
#define IDI_OWN_ERROR 32769        // IDI_HAND
#define IDI_OWN_INFORMATION 32770  // IDI_ASTERISK
#define IDI_OWN_QUESTION 32771     // IDI_QUESTION
#define IDI_OWN_SHIELD 32772       // IDI_SHIELD
#define IDI_OWN_PROGRAM 32773      // the program's own, without a system counterpart
#define IDI_OWN_WARNING 32774      // IDI_EXCLAMATION
#define IDI_OWN_WINLOGO 32775      // IDI_WINLOGO
