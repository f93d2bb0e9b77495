CREATE TABLE task_alarms (
  objgr int NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  grid int NOT NULL,
  uid int NOT NULL,
  taid int NOT NULL,
  taevent int DEFAULT 0,
  tadate date DEFAULT NULL,
  tatime time DEFAULT NULL,
  taaction int DEFAULT 0,
  tastatus int DEFAULT 0,
  tamsg text,
  talastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  tadeleted int DEFAULT 0,
  PRIMARY KEY (objgr,tskid,grid,uid,taid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_attributes (
  objgr int NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  attrgroup int NOT NULL,
  attrid char(20) CHARACTER SET ascii NOT NULL,
  attrname varchar(255) DEFAULT NULL,
  attrtypeid char(20) CHARACTER SET ascii DEFAULT NULL,
  attrlastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  attrdeleted int DEFAULT 0,
  attrsortorder int DEFAULT 0,
  PRIMARY KEY (objgr,tskid,attrgroup,attrid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_folders (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  tfpath varchar(240) CHARACTER SET ascii DEFAULT NULL,
  tftypeid char(20) CHARACTER SET ascii DEFAULT NULL,
  tfname text,
  tfcomment text,
  tffilter text,
  tfprotected int DEFAULT 0,
  tfexpanded int DEFAULT 0,
  tflastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  tfdeleted int DEFAULT 0,
  tflevel int DEFAULT 0,
  PRIMARY KEY (objgr,tfid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_fupermission (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  grid int NOT NULL,
  uid int NOT NULL,
  bv int DEFAULT 0,
  bc int DEFAULT 0,
  bd int DEFAULT 0,
  be int DEFAULT 0,
  bp int DEFAULT 0,
  fulastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  fudeleted int DEFAULT 0,
  PRIMARY KEY (objgr,tfid,grid,uid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_notes (
  objgr int NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  tsknotes mediumtext,
  tsknotelastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  PRIMARY KEY (objgr,tskid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_plink (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  pobjgr int NOT NULL,
  ptfid char(20) CHARACTER SET ascii NOT NULL,
  ptskid char(20) CHARACTER SET ascii NOT NULL,
  pllastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  pldeleted int DEFAULT 0,
  PRIMARY KEY (objgr,tfid,tskid,pobjgr,ptfid,ptskid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_properties (
  objgr int NOT NULL,
  objid int NOT NULL,
  s1 text,
  s2 text,
  s3 text,
  PRIMARY KEY (objgr,objid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_settings (
  objgr int NOT NULL,
  grid char(4) CHARACTER SET ascii NOT NULL,
  userid char(4) CHARACTER SET ascii NOT NULL,
  aslastfolder char(20) CHARACTER SET ascii DEFAULT NULL,
  bTskTreeShowSubfoldersTask int DEFAULT NULL,
  bTskTreeShowStatus0 int DEFAULT NULL,
  bTskTreeShowStatus1 int DEFAULT NULL,
  bTskTreeShowStatus2 int DEFAULT NULL,
  bTskTreeShowStatus3 int DEFAULT NULL,
  bTskTreeShowStatus4 int DEFAULT NULL,
  bTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTskWorkPeriodBegin date DEFAULT NULL,
  dtTskWorkPeriodEnd date DEFAULT NULL,
  bTFShowProperties int DEFAULT NULL,
  bTskShowProperties int DEFAULT NULL,
  astype0 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype1 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype2 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype3 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype4 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype5 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype6 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype7 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype8 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype9 char(20) CHARACTER SET ascii DEFAULT NULL,
  bTskTasksHistorySt0 int DEFAULT NULL,
  bTskTasksHistorySt1 int DEFAULT NULL,
  bTskTasksHistorySt2 int DEFAULT NULL,
  bTskTasksHistorySt3 int DEFAULT NULL,
  bTskTasksHistorySt4 int DEFAULT NULL,
  bTTHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTTHTskWorkPeriodBegin date DEFAULT NULL,
  dtTTHTskWorkPeriodEnd date DEFAULT NULL,
  bTskContactsHistorySt0 int DEFAULT NULL,
  bTskContactsHistorySt1 int DEFAULT NULL,
  bTskContactsHistorySt2 int DEFAULT NULL,
  bTskContactsHistorySt3 int DEFAULT NULL,
  bTskContactsHistorySt4 int DEFAULT NULL,
  bTCHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTCHTskWorkPeriodBegin date DEFAULT NULL,
  dtTCHTskWorkPeriodEnd date DEFAULT NULL,
  bTskResourcesHistorySt0 int DEFAULT NULL,
  bTskResourcesHistorySt1 int DEFAULT NULL,
  bTskResourcesHistorySt2 int DEFAULT NULL,
  bTskResourcesHistorySt3 int DEFAULT NULL,
  bTskResourcesHistorySt4 int DEFAULT NULL,
  bTRHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTRHTskWorkPeriodBegin date DEFAULT NULL,
  dtTRHTskWorkPeriodEnd date DEFAULT NULL,
  bTskPerformersHistorySt0 int DEFAULT NULL,
  bTskPerformersHistorySt1 int DEFAULT NULL,
  bTskPerformersHistorySt2 int DEFAULT NULL,
  bTskPerformersHistorySt3 int DEFAULT NULL,
  bTskPerformersHistorySt4 int DEFAULT NULL,
  bTPHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTPHTskWorkPeriodBegin date DEFAULT NULL,
  dtTPHTskWorkPeriodEnd date DEFAULT NULL,
  bTskMailsHistorySt0 int DEFAULT NULL,
  bTskMailsHistorySt1 int DEFAULT NULL,
  bTskMailsHistorySt2 int DEFAULT NULL,
  bTskMailsHistorySt3 int DEFAULT NULL,
  bTskMailsHistorySt4 int DEFAULT NULL,
  bTMHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTMHTskWorkPeriodBegin date DEFAULT NULL,
  dtTMHTskWorkPeriodEnd date DEFAULT NULL,
  PRIMARY KEY (objgr,grid,userid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_settings_default (
  objgr int NOT NULL,
  grid char(4) CHARACTER SET ascii NOT NULL,
  userid char(4) CHARACTER SET ascii NOT NULL,
  aslastfolder char(20) CHARACTER SET ascii DEFAULT NULL,
  bTskTreeShowSubfoldersTask int DEFAULT NULL,
  bTskTreeShowStatus0 int DEFAULT NULL,
  bTskTreeShowStatus1 int DEFAULT NULL,
  bTskTreeShowStatus2 int DEFAULT NULL,
  bTskTreeShowStatus3 int DEFAULT NULL,
  bTskTreeShowStatus4 int DEFAULT NULL,
  bTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTskWorkPeriodBegin date DEFAULT NULL,
  dtTskWorkPeriodEnd date DEFAULT NULL,
  bTFShowProperties int DEFAULT NULL,
  bTskShowProperties int DEFAULT NULL,
  astype0 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype1 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype2 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype3 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype4 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype5 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype6 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype7 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype8 char(20) CHARACTER SET ascii DEFAULT NULL,
  astype9 char(20) CHARACTER SET ascii DEFAULT NULL,
  bTskTasksHistorySt0 int DEFAULT NULL,
  bTskTasksHistorySt1 int DEFAULT NULL,
  bTskTasksHistorySt2 int DEFAULT NULL,
  bTskTasksHistorySt3 int DEFAULT NULL,
  bTskTasksHistorySt4 int DEFAULT NULL,
  bTTHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTTHTskWorkPeriodBegin date DEFAULT NULL,
  dtTTHTskWorkPeriodEnd date DEFAULT NULL,
  bTskContactsHistorySt0 int DEFAULT NULL,
  bTskContactsHistorySt1 int DEFAULT NULL,
  bTskContactsHistorySt2 int DEFAULT NULL,
  bTskContactsHistorySt3 int DEFAULT NULL,
  bTskContactsHistorySt4 int DEFAULT NULL,
  bTCHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTCHTskWorkPeriodBegin date DEFAULT NULL,
  dtTCHTskWorkPeriodEnd date DEFAULT NULL,
  bTskResourcesHistorySt0 int DEFAULT NULL,
  bTskResourcesHistorySt1 int DEFAULT NULL,
  bTskResourcesHistorySt2 int DEFAULT NULL,
  bTskResourcesHistorySt3 int DEFAULT NULL,
  bTskResourcesHistorySt4 int DEFAULT NULL,
  bTRHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTRHTskWorkPeriodBegin date DEFAULT NULL,
  dtTRHTskWorkPeriodEnd date DEFAULT NULL,
  bTskPerformersHistorySt0 int DEFAULT NULL,
  bTskPerformersHistorySt1 int DEFAULT NULL,
  bTskPerformersHistorySt2 int DEFAULT NULL,
  bTskPerformersHistorySt3 int DEFAULT NULL,
  bTskPerformersHistorySt4 int DEFAULT NULL,
  bTPHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTPHTskWorkPeriodBegin date DEFAULT NULL,
  dtTPHTskWorkPeriodEnd date DEFAULT NULL,
  bTskMailsHistorySt0 int DEFAULT NULL,
  bTskMailsHistorySt1 int DEFAULT NULL,
  bTskMailsHistorySt2 int DEFAULT NULL,
  bTskMailsHistorySt3 int DEFAULT NULL,
  bTskMailsHistorySt4 int DEFAULT NULL,
  bTMHTskTreeWorkPeriodUsed int DEFAULT NULL,
  dtTMHTskWorkPeriodBegin date DEFAULT NULL,
  dtTMHTskWorkPeriodEnd date DEFAULT NULL,
  PRIMARY KEY (objgr,grid,userid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_tasks (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  tskpath varchar(180) CHARACTER SET ascii DEFAULT NULL,
  tsktfpath varchar(240) CHARACTER SET ascii DEFAULT NULL,
  tsktypeid char(20) CHARACTER SET ascii DEFAULT NULL,
  tskpriorityid char(20) CHARACTER SET ascii DEFAULT NULL,
  tskstatusid char(20) CHARACTER SET ascii DEFAULT NULL,
  tskname text,
  tskcomment text,
  tskresultid char(20) CHARACTER SET ascii DEFAULT NULL,
  tskresult text,
  tsknextactionid char(20) CHARACTER SET ascii DEFAULT NULL,
  tsknextaction text,
  tskpdateb date DEFAULT NULL,
  tskptimeb time DEFAULT NULL,
  tskfdateb date DEFAULT NULL,
  tskftimeb time DEFAULT NULL,
  tskpdatee date DEFAULT NULL,
  tskptimee time DEFAULT NULL,
  tskfdatee date DEFAULT NULL,
  tskftimee time DEFAULT NULL,
  tskpduration double DEFAULT 0,
  tskfduration double DEFAULT 0,
  tskpcost double DEFAULT 0,
  tskfcost double DEFAULT 0,
  tskprotected int DEFAULT 0,
  tskhaschildren int DEFAULT 0,
  tskexpanded int DEFAULT 0,
  tsklastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  tskdeleted int DEFAULT 0,
  tsklevel int DEFAULT 0,
  tskrootpath varchar(181) CHARACTER SET ascii DEFAULT NULL,
  tsklmuid int DEFAULT 0,
  PRIMARY KEY (objgr,tfid,tskid),
  KEY idxtskid (objgr,tskid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_tupermission (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  grid int NOT NULL,
  uid int NOT NULL,
  bv int DEFAULT 0,
  bc int DEFAULT 0,
  bd int DEFAULT 0,
  be int DEFAULT 0,
  bp int DEFAULT 0,
  tulastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  tudeleted int DEFAULT 0,
  PRIMARY KEY (objgr,tfid,tskid,grid,uid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_types (
  objgr int NOT NULL,
  typegroup int NOT NULL,
  typeid char(20) CHARACTER SET ascii NOT NULL,
  typename varchar(255) DEFAULT NULL,
  typeiconc int DEFAULT 0,
  typeicono int DEFAULT 0,
  typeprotected int DEFAULT 0,
  typelastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  typedeleted int DEFAULT 0,
  typesortorder int DEFAULT 0,
  pottypeid char(20) CHARACTER SET ascii DEFAULT NULL,
  PRIMARY KEY (objgr,typegroup,typeid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_ulink (
  objgr int NOT NULL,
  tfid char(20) CHARACTER SET ascii NOT NULL,
  tskid char(20) CHARACTER SET ascii NOT NULL,
  grid int NOT NULL,
  uid int NOT NULL,
  ullastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  uldeleted int DEFAULT 0,
  PRIMARY KEY (objgr,tfid,tskid,grid,uid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
CREATE TABLE task_users (
  grid int NOT NULL,
  uid int NOT NULL,
  uname varchar(255) DEFAULT NULL,
  ulogin varchar(255) DEFAULT NULL,
  upwd varchar(255) DEFAULT NULL,
  ulastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL,
  udeleted int DEFAULT 0,
  PRIMARY KEY (grid,uid)
) ENGINE=Aria DEFAULT CHARSET=utf8mb4;
-- seed rows
-- database rows
INSERT INTO task_properties (objgr,objid,s1,s2,s3) VALUES (1000,0,NULL,'20050101000000','База версии 0.9');
INSERT INTO task_properties (objgr,objid,s1,s2,s3) VALUES (1000,1,'Версия 0.9, Vantrel',NULL,NULL);
-- administrator
INSERT INTO task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) VALUES (0,0,'Администратор','admin','admin','20051101000000',0);
-- catalogs
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,1,'20051101000100000001','Папка',643,646,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,1,'20051101000100000002','Фильтр',644,647,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,1,'20051101010100000001','Папка',643,646,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,1,'20051101010100000002','Фильтр',644,647,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,1,'20051101020100000001','Папка',643,646,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,1,'20051101020100000002','Фильтр',644,647,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,1,'20051101030100000001','Папка',643,646,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,1,'20051101030100000002','Фильтр',644,647,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,1,'20051101040100000001','Папка',643,646,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,1,'20051101040100000002','Фильтр',644,647,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,2,'20051101000200000001','Задача',318,318,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,2,'20020823140806410001','Сотрудник',387,387,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,2,'20040923142707192004','Роль',100,100,1,'20030101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,3,'20020707221114800004','Обычный',405,405,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,4,'20020707232105570001','Выполнение',662,662,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,4,'20020707232106980002','Завершено',663,663,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,4,'20020707232107600003','Отложено',664,664,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,4,'20020707232107410004','Отменено',665,665,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,4,'20020808220313280001','Рабочий',662,662,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,4,'20020808220314100002','Активный',663,663,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,4,'20020808220324440003','Пассивный',664,664,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (1,4,'20020808220324150004','Скрытый',665,665,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,4,'20020808221322040001','Рабочий',662,662,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,4,'20020809101844810002','Активный',663,663,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,4,'20020809101845520003','Пассивный',664,664,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (2,4,'20020809101846620004','Скрытый',665,665,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,4,'20020823141337880001','Работает',662,662,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,4,'20020823141404050002','В командировке',663,663,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,4,'20020823141404260003','В отпуске',664,664,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (3,4,'20020823141405970004','Уволен',665,665,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,4,'20020829135546350001','Выполнение',662,662,1,'20051101000000',0,0,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,4,'20020829135547960002','Завершено',663,663,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,4,'20020829135547470003','Отложено',664,664,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (4,4,'20020829135548180004','Отменено',665,665,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,5,'20020707232340300001','0%',154,154,1,'20051101000000',0,1,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,5,'20020707232351760002','100%',152,152,1,'20051101000000',0,2,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,5,'20051101000500000099','50% (старый)',479,479,1,'20051101000000',0,3,NULL);
INSERT INTO task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,typedeleted,typesortorder,pottypeid) VALUES (0,6,'20020707233414110001','Не определено',418,418,1,'20051101000000',0,0,NULL);
-- folders
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20051101000000000001','00001.','20051101000100000001','Задачи','-','-',1,1,'20051101000000',0,1);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20051101000000000002','00001.00001.','20051101000100000002','Фильтры','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20020714175428900002','00001.00002.','20051101000100000001','Папки','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (1,'20051101010000000001','00001.','20051101010100000001','Контакты','-','-',1,1,'20051101000000',0,1);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (1,'20051101010000000002','00001.00001.','20051101010100000002','Фильтры','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (1,'20051101010000000003','00001.00002.','20051101010100000001','Папки','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (2,'20051101020000000001','00001.','20051101020100000001','Объекты','-','-',1,1,'20051101000000',0,1);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (2,'20051101020000000002','00001.00001.','20051101020100000002','Фильтры','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (2,'20051101020000000003','00001.00002.','20051101020100000001','Папки','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (3,'20051101030000000001','00001.','20051101030100000001','Оргструктура','-','-',1,1,'20051101000000',0,1);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (3,'20051101030000000002','00001.00001.','20051101030100000002','Фильтры','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (3,'20051101030000000003','00001.00002.','20051101030100000001','Папки','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (4,'20051101040000000001','00001.','20051101040100000001','Коммуникации','-','-',1,1,'20051101000000',0,1);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (4,'20051101040000000002','00001.00001.','20051101040100000002','Фильтры','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (4,'20051101040000000003','00001.00002.','20051101040100000001','Папки','-','-',1,1,'20051101000000',0,2);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20020718123346010001','00001.00001.00001.','20051101000100000002','Сегодня','-','tskstatusid=stExecution AND tskpdateb IS NOT NULL AND tskpdateb<=dateCurrent',0,0,'20051101000000',0,3);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20020718123348940002','00001.00001.00002.','20051101000100000002','Завтра','-','tskstatusid=stExecution AND tskpdateb IS NOT NULL AND tskpdateb=dateTomorrow',0,0,'20051101000000',0,3);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20020718123351490003','00001.00001.00003.','20051101000100000002','На этой неделе','-','tskstatusid=stExecution AND tskpdateb IS NOT NULL AND tskpdateb>=dateCurrent AND tskpdateb<dateWeekSunday',0,0,'20051101000000',0,3);
INSERT INTO task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) VALUES (0,'20051101000000000010','00001.00002.00001.','20051101000100000001','Проект А','-','-',0,1,'20051101000000',0,3);
-- administrator rights on the top folders
INSERT INTO task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) VALUES (0,'20051101000000000001',0,0,1,1,1,1,1,'20051101000000',0);
INSERT INTO task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) VALUES (1,'20051101010000000001',0,0,1,1,1,1,1,'20051101000000',0);
INSERT INTO task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) VALUES (2,'20051101020000000001',0,0,1,1,1,1,1,'20051101000000',0);
INSERT INTO task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) VALUES (3,'20051101030000000001',0,0,1,1,1,1,1,'20051101000000',0);
INSERT INTO task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) VALUES (4,'20051101040000000001',0,0,1,1,1,1,1,'20051101000000',0);
-- one task with an empty priority and an empty notes row
INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,tskfdateb,tskftimeb,tskpdatee,tskptimee,tskfdatee,tskftimee,tskpduration,tskfduration,tskpcost,tskfcost,tskprotected,tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,tsklevel,tskrootpath,tsklmuid) VALUES (0,'20051101000000000010','20051101001200000001','00001.','00001.00002.00001.','20051101000200000001','','20020707232105570001','Первая задача','-','20020707232340300001','-','20020707233414110001','-','2005-01-10','09:00:00',NULL,NULL,'2005-01-14','18:00:00',NULL,NULL,40.0,0.0,0.0,0.0,0,0,1,'20051101000000',0,1,'.',0);
INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) VALUES (0,'20051101001200000001','','');
-- view options
INSERT INTO task_settings_default (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (0,'0000','0000','20020714175428900002',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101000100000001','20051101000200000001','20020707221114800004','20020707232105570001','20020707232340300001','20020707233414110001',NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings_default (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (1,'0000','0000','20051101010000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101010100000001',NULL,NULL,'20020808220313280001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings_default (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (2,'0000','0000','20051101020000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101020100000001',NULL,NULL,'20020808221322040001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings_default (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (3,'0000','0000','20051101030000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101030100000001',NULL,NULL,'20020823141337880001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings_default (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (4,'0000','0000','20051101040000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101040100000001',NULL,NULL,'20020829135546350001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (0,'0000','0000','20020714175428900002',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101000100000001','20051101000200000001','20020707221114800004','20020707232105570001','20020707232340300001','20020707233414110001',NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (1,'0000','0000','20051101010000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101010100000001',NULL,NULL,'20020808220313280001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (2,'0000','0000','20051101020000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101020100000001',NULL,NULL,'20020808221322040001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (3,'0000','0000','20051101030000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101030100000001',NULL,NULL,'20020823141337880001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
INSERT INTO task_settings (objgr,grid,userid,aslastfolder,bTskTreeShowSubfoldersTask,bTskTreeShowStatus0,bTskTreeShowStatus1,bTskTreeShowStatus2,bTskTreeShowStatus3,bTskTreeShowStatus4,bTskTreeWorkPeriodUsed,dtTskWorkPeriodBegin,dtTskWorkPeriodEnd,bTFShowProperties,bTskShowProperties,astype0,astype1,astype2,astype3,astype4,astype5,astype6,astype7,astype8,astype9,bTskTasksHistorySt0,bTskTasksHistorySt1,bTskTasksHistorySt2,bTskTasksHistorySt3,bTskTasksHistorySt4,bTTHTskTreeWorkPeriodUsed,dtTTHTskWorkPeriodBegin,dtTTHTskWorkPeriodEnd,bTskContactsHistorySt0,bTskContactsHistorySt1,bTskContactsHistorySt2,bTskContactsHistorySt3,bTskContactsHistorySt4,bTCHTskTreeWorkPeriodUsed,dtTCHTskWorkPeriodBegin,dtTCHTskWorkPeriodEnd,bTskResourcesHistorySt0,bTskResourcesHistorySt1,bTskResourcesHistorySt2,bTskResourcesHistorySt3,bTskResourcesHistorySt4,bTRHTskTreeWorkPeriodUsed,dtTRHTskWorkPeriodBegin,dtTRHTskWorkPeriodEnd,bTskPerformersHistorySt0,bTskPerformersHistorySt1,bTskPerformersHistorySt2,bTskPerformersHistorySt3,bTskPerformersHistorySt4,bTPHTskTreeWorkPeriodUsed,dtTPHTskWorkPeriodBegin,dtTPHTskWorkPeriodEnd,bTskMailsHistorySt0,bTskMailsHistorySt1,bTskMailsHistorySt2,bTskMailsHistorySt3,bTskMailsHistorySt4,bTMHTskTreeWorkPeriodUsed,dtTMHTskWorkPeriodBegin,dtTMHTskWorkPeriodEnd) VALUES (4,'0000','0000','20051101040000000003',1,1,1,1,1,1,5,NULL,NULL,1,1,'20051101040100000001',NULL,NULL,'20020829135546350001',NULL,NULL,NULL,NULL,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL,1,1,1,1,1,5,NULL,NULL);
