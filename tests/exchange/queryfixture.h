#pragma once

#include "common/testdb.h"

// Four applicants that tell every attribute of the query apart, on top of the seeded
// reference books: levels of education 101 and 102, benefits 201 and 202, a direction 301
// with an exam sheet 401 of 2024-06-25, and a discipline whose ID is 5000.
// 1 Иванов: male, Москва, 4.5, benefit 201, needs a hostel, not enrolled, registered 2024-06-20
// 2 иванова: female, Тула, enrolled, registered 2024-06-21
// 3 Петров: sex, hostel and enrolment not stored, registered 2024-07-01 at 10:30
// 4 Сидорова: female, needs a hostel, registered 2023-08-01
namespace QueryFixture {

inline bool fill()
{
    const char *statements[] = {
        "INSERT INTO BZ (ID, Naim, Sokr) VALUES (101, 'Среднее общее', 'СО'), (102, 'Среднее профессиональное', 'СП')",
        "INSERT INTO Priv (ID, Naim) VALUES (201, 'Сирота'), (202, 'Инвалид')",
        "INSERT INTO Abit (ID, RegN, dReg, nExlist, Fam, Name, Otch, pol, dBirth, mBirth, Gr, AdrReg, Adr, Tel, idBZ,"
        " yearBZ, SrBall, idPriv, Obch, Zach, Prim) VALUES"
        " (1, 'A-101', '2024-06-20', 'E1', 'Иванов', 'Иван', 'Иванович', 0, '2006-02-01', 'Москва', 'Россия',"
        "  'ул. Ленина, 1', 'ул. Мира, 5', '111-22', 101, 2023, 4.5, 201, 1, 0, 'отличник 100%'),"
        " (2, 'A-102', '2024-06-21', 'E2', 'иванова', 'Анна', 'Петровна', 1, '2005-01-15', 'Тула', 'Беларусь',"
        "  'пр. Мира, 2', NULL, '333', 102, 2022, 4, NULL, 0, 1, NULL),"
        " (3, 'B-7', '2024-07-01 10:30:00', 'E3', 'Петров', 'Пётр', NULL, NULL, '2006-03-03', 'Москва', 'Россия',"
        "  NULL, NULL, NULL, 101, 2024, 3.75, 202, NULL, NULL, 'с 1_й попытки'),"
        " (4, 'C_1', '2023-08-01', 'E4', 'Сидорова', 'Ольга', 'Ивановна', 1, '2004-12-31', 'Казань', 'Россия',"
        "  NULL, NULL, NULL, NULL, 2023, NULL, NULL, 1, 0, 'с 1й попытки')",
        "INSERT INTO Spec (ID, Naim) VALUES (301, 'Экономика'), (302, 'Юриспруденция')",
        "INSERT INTO PriorSpec (ID, Sort, idSpec, idAb) VALUES (1, 1, 301, 1), (2, 2, 301, 1), (3, 1, 301, 2),"
        " (4, 1, 301, 3), (5, 1, 301, 4), (6, 1, 302, 4)",
        "INSERT INTO Vedom (ID, nVedom, dVedom) VALUES (401, '1', '2024-06-25')",
        "INSERT INTO Predm (ID, Naim, zachet) VALUES (5000, 'Астрофизика', 0), (5001, 'Физкультура', 1)",
    };
    for (const char *s : statements)
        if (!TestSql::run(QString::fromUtf8(s)))
            return false;
    return true;
}

} // namespace QueryFixture
