#pragma once

#include "common/testdb.h"

// One applicant with everything the application form shows, on the seeded reference books:
// applicant 1 "0125" Иванов Иван Иванович with a passport, two school certificates (2009,
// 2011), two languages, two applications, three certificates (one olympiad), entrance tests
// of 2013 and without a year, a history exam (80) in sheet "3" and enrolment by order
// "15-к"; applicant 2 "12/2013" with nothing else.
namespace ZayavFixture {

inline bool fill()
{
    const char *statements[] = {
        "DELETE FROM Setting",
        "INSERT INTO Setting (ID, Name, FamDat, ImDat, OthDat, FamOtvet, ImOtvet, OthOtvet) VALUES"
        " (1, ' Университет ', 'Петрову', 'Петру', 'Петровичу', 'Сидорова', 'Анна', 'Ильинична')",
        "INSERT INTO Fac (ID, Naim) VALUES (1, 'Экономический')",
        "INSERT INTO Spec (ID, Naim, Code, idFac) VALUES (1, 'Экономика', '080100', 1), (2, 'Юриспруденция', NULL, 1)",
        "INSERT INTO Abit (ID, RegN, dReg, Fam, Name, Otch, dBirth, mBirth, Gr, Adr, Tel, idBZ, yearBZ, Obch, perv,"
        " oznlic, oznorig, obr, wLet, wMes, idPriv, mWork, Post, DadFIO, MomFIO, DadW, MomW, nExlist, email) VALUES"
        " (1, ' 0125 ', '2013-06-21', 'Иванов', 'Иван', 'Иванович', '1995-03-04', 'г. Тверь', 'РФ',"
        " 'ул. Ленина, 1\r\nкв. 2', '123-45-67', 1, 2010, 1, 0, 1, 0, 1, 2, 0, 12, 'ООО Ромашка', NULL,"
        " 'Иванов И.П.', 'Иванова М.С.', 'Завод', 'Школа', '77', 'ivanov@example.ru'),"
        " (2, '12/2013', NULL, 'Петров', 'Пётр', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 1,"
        " 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO PADEG (ID, IDAb, FamARod, ImARod, OtchARod) VALUES (1, 1, 'Иванова', 'Ивана', 'Ивановича'),"
        " (2, 2, NULL, 'Петра', '')",
        "INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, dDoc, kemvid, lgota) VALUES"
        " (1, 1, 2, 'АБ', '001', '2009-06-20', 'Школа №1', 0),"
        " (2, 1, 5, '2810', '012345', '2009-04-01', 'ОВД\r\nЦентрального района', 0),"
        " (3, 1, 2, 'ВГ', '0042', '2011-06-25', 'Школа №2', 1)",
        "INSERT INTO YazAb (ID, idAb, idInYaz) VALUES (1, 1, 1), (2, 1, 3)",
        "INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES"
        " (1, 2, 2, 1, 2, 1, 1, NULL), (2, 1, 1, 1, 1, 2, 1, NULL)",
        "INSERT INTO Svid (ID, num, seria, date, UrOlimp, StepDipl, point, idPredm, idAb, idTip) VALUES"
        " (1, '123', NULL, '2013-06-10', 0, 0, 72, 2, 1, 1),"
        " (2, '456', '77', NULL, NULL, NULL, 65.5, 1, 1, 1),"
        " (3, NULL, NULL, NULL, 1, 2, 100, 10, 1, 3)",
        // Tests of direction 1: maths of 2013 (certificate: left out), physics of 2012 (other
        // year), history without a year, maths without a year (a subject of 2013: left out);
        // direction 2: geography without a year.
        "INSERT INTO SpPr (ID, idSpec, idPredm, idstep, idprof, year, sort) VALUES"
        " (1, 1, 1, 1, NULL, 2013, 1), (2, 1, 6, 1, NULL, 2012, 2), (3, 1, 9, 1, 0, NULL, 3),"
        " (4, 1, 1, 1, NULL, 0, 4), (5, 2, 3, 1, NULL, NULL, 1), (6, 1, 8, 2, NULL, NULL, 1)",
        "INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec, idProf) VALUES (1, '15-к', '2013-08-05', 2, 1, 1, NULL)",
        "INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Itogo, sort, Abzach) VALUES (1, 1, 1, 1, 237.5, 1, 1)",
        // An exam sheet in history with its examiner, direction and one result.
        "INSERT INTO Prepod (ID, Fam, Name, Otch) VALUES (1, 'Орлов', 'Олег', 'Олегович')",
        "INSERT INTO Vedom (ID, nVedom, dVedom, tBegin, tEnd, idPredm, idStatus, idOC, idTip) VALUES"
        " (1, '3', '2013-07-10', '1899-12-30 09:00:00', '1899-12-30 12:00:00', 9, 2, 2, 4)",
        "INSERT INTO PrV (ID, idVedom, idPrepod) VALUES (1, 1, 1)",
        "INSERT INTO PRNAPR (ID, idVedom, idSpec) VALUES (1, 1, 1)",
        "INSERT INTO Exam (ID, Ocenka, zpoint, Bilet, idVedom, idAb) VALUES (1, 'хорошо', 80, 7, 1, 1)",
    };
    for (const char *s : statements)
        if (!TestSql::run(QString::fromUtf8(s)))
            return false;
    return true;
}

} // namespace ZayavFixture
