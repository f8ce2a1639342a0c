// The VARIA articles: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void varia_article_01() { article_page(varia_articles[0]); }
void varia_article_02() { article_page(varia_articles[1]); }
void varia_article_03() { article_page(varia_articles[2]); }
void varia_article_04() { article_page(varia_articles[3]); }
void varia_article_05() { article_page(varia_articles[4]); }
void varia_article_06() { article_page(varia_articles[5]); }
void varia_article_07() { article_page(varia_articles[6]); }
void varia_article_08() { article_page(varia_articles[7]); }
void varia_article_09() { article_page(varia_articles[8]); }
void varia_article_10() { article_page(varia_articles[9]); }
void varia_article_11() { article_page(varia_articles[10]); }
void varia_article_12() { article_page(varia_articles[11]); }
void varia_article_13() { article_page(varia_articles[12]); }
void varia_article_14() { article_page(varia_articles[13]); }
void varia_article_15() { article_page(varia_articles[14]); }
void varia_article_16() { article_page(varia_articles[15]); }
void varia_article_17() { article_page(varia_articles[16]); }
void varia_article_18() { article_page(varia_articles[17]); }
void varia_article_19() { article_page(varia_articles[18]); }
